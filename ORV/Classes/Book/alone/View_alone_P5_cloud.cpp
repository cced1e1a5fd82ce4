#include "Book/alone/View_alone_P5_cloud.h"

void View_alone_P5_cloud::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_alone_p5_nube");
    if (spine) {
        spine->setAnimation(0, "inicio", true);
        addChild(spine);
    }
    loadSound(fx, "fx_alone_p5_nube");
}

bool View_alone_P5_cloud::onTouchBegan(stage::Touch* touch, stage::Event*) {
    if (takeTap(touchInSpine(touch))) {
        spine->setAnimation(0, "aparece", false);
        playSound(fx);
    }
    return true;
}
