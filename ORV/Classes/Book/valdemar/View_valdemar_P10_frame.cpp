/*
 * Starts its one looping skeleton on entry and hands touches to the shared tapWithoutEffect.
 */
#include "Book/valdemar/View_valdemar_P10_frame.h"

void View_valdemar_P10_frame::onEnter() {
    Node::onEnter();
    showLooping("spine_valdemar_p10_bordeoscuro", "reposo");
}

bool View_valdemar_P10_frame::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
