#include "Book/valdemar/View_valdemar_P10_spiral.h"

void View_valdemar_P10_spiral::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_valdemar_p10_espiral");
    if (!spine) return;
    spine->setAnimation(0, "animation", true);
    spine->setBlendFunc(stage::BlendFunc{stage::blend::DST_COLOR, stage::blend::DST_ALPHA});
    addChild(spine);
}

bool View_valdemar_P10_spiral::onTouchBegan(stage::Touch* touch, stage::Event*) {
    takeTap(touchInSpine(touch));
    return true;
}
