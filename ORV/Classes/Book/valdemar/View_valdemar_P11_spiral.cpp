#include "Book/valdemar/View_valdemar_P11_spiral.h"

void View_valdemar_P11_spiral::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_valdemar_p11_espiral");
    if (!spine) return;
    spine->setAnimation(0, "animation", true);
    addChild(spine);
}

bool View_valdemar_P11_spiral::onTouchBegan(stage::Touch* touch, stage::Event*) {
    takeTap(touchInSpine(touch));
    return true;
}
