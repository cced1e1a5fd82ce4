#include "Book/valdemar/View_valdemar_P7_docs.h"

void View_valdemar_P7_docs::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_valdemar_p7_doctor" + customProperty());
    if (!spine) return;
    spine->setAnimation(0, "reposo", true);
    addChild(spine);
}

bool View_valdemar_P7_docs::onTouchBegan(stage::Touch* touch, stage::Event*) {
    takeTap(touchInSpine(touch));
    return true;
}
