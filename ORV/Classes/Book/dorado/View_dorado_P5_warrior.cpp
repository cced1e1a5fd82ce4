#include "Book/dorado/View_dorado_P5_warrior.h"

void View_dorado_P5_warrior::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_dorado_p5_caballero_capa");
    if (!spine) return;
    spine->setAnimation(0, "capa", true);
    addChild(spine);
}

bool View_dorado_P5_warrior::onTouchBegan(stage::Touch* touch, stage::Event*) {
    takeTap(touchInSpine(touch));
    return true;
}
