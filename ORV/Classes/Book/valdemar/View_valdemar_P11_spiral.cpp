/*
 * Shows one looping skeleton on entry; touches go to tapWithoutEffect and start no animation here.
 */
#include "Book/valdemar/View_valdemar_P11_spiral.h"

void View_valdemar_P11_spiral::onEnter() {
    Node::onEnter();
    showLooping("spine_valdemar_p11_espiral", "animation");
}

bool View_valdemar_P11_spiral::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
