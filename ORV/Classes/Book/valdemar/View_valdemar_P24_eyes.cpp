/*
 * Loops one skeleton from entry on; touches are only passed to tapWithoutEffect.
 */
#include "Book/valdemar/View_valdemar_P24_eyes.h"

void View_valdemar_P24_eyes::onEnter() {
    Node::onEnter();
    showLooping("spine_valdemar_p24_ojos", "animation");
}

bool View_valdemar_P24_eyes::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
