/*
 * Loops one skeleton on entry; the blend function is set only when showLooping reports success,
 * because it is applied through spine.
 */
#include "Book/valdemar/View_valdemar_P10_spiral.h"

void View_valdemar_P10_spiral::onEnter() {
    Node::onEnter();
    if (showLooping("spine_valdemar_p10_espiral", "animation"))
        spine->setBlendFunc(stage::BlendFunc{stage::blend::DST_COLOR, stage::blend::DST_ALPHA});
}

bool View_valdemar_P10_spiral::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
