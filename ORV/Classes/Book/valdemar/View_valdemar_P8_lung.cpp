/*
 * Loops one skeleton from entry on; touches are only passed to tapWithoutEffect.
 */
#include "Book/valdemar/View_valdemar_P8_lung.h"

void View_valdemar_P8_lung::onEnter() {
    Node::onEnter();
    showLooping("spine_valdemar_p8_pulmones", "animation");
}

bool View_valdemar_P8_lung::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
