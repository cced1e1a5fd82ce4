/*
 * Loops one skeleton from entry on; touches are only passed to tapWithoutEffect.
 */
#include "Book/valdemar/View_valdemar_P24_mouth.h"

void View_valdemar_P24_mouth::onEnter() {
    Node::onEnter();
    showLooping("spine_valdemar_p24_lengua", "animation");
}

bool View_valdemar_P24_mouth::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
