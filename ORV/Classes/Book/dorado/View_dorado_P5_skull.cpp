#include "Book/dorado/View_dorado_P5_skull.h"

void View_dorado_P5_skull::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_dorado_p5_cabeza");
    if (!spine) return;
    spine->setAnimation(0, "viento", true);
    addChild(spine);
}

bool View_dorado_P5_skull::onTouchBegan(stage::Touch* touch, stage::Event*) {
    takeTap(touchInSpine(touch));
    return true;
}
