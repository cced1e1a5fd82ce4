#include "Book/valdemar/View_valdemar_P10_frame.h"

void View_valdemar_P10_frame::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_valdemar_p10_bordeoscuro");
    if (!spine) return;
    spine->setAnimation(0, "reposo", true);
    addChild(spine);
}

bool View_valdemar_P10_frame::onTouchBegan(stage::Touch* touch, stage::Event*) {
    takeTap(touchInSpine(touch));
    return true;
}
