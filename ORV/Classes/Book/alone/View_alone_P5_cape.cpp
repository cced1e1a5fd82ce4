#include "Book/alone/View_alone_P5_cape.h"

void View_alone_P5_cape::onEnter() {
    Node::onEnter();
    if (skeleton::SkeletonAnimation* figure = loadSpine("spine_alone_p5_nen")) {
        figure->setAnimation(0, "reposo", true);
        addChild(figure);
    }
    spine = loadSpine("spine_alone_p5_capa");
    if (spine) {
        spine->setAnimation(0, "reposo", true);
        addChild(spine);
    }
}

bool View_alone_P5_cape::onTouchBegan(stage::Touch* touch, stage::Event*) {
    takeTap(touchInSpine(touch));
    return true;
}
