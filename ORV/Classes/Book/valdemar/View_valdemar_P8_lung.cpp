#include "Book/valdemar/View_valdemar_P8_lung.h"

void View_valdemar_P8_lung::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_valdemar_p8_pulmones");
    if (!spine) return;
    spine->setAnimation(0, "animation", true);
    addChild(spine);
}

bool View_valdemar_P8_lung::onTouchBegan(stage::Touch* touch, stage::Event*) {
    takeTap(touchInSpine(touch));
    return true;
}
