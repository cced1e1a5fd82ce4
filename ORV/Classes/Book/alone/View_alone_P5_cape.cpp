/*
 * Starts two looping skeletons on entry and passes touches to the base's tapWithoutEffect.
 */
#include "Book/alone/View_alone_P5_cape.h"

void View_alone_P5_cape::onEnter() {
    Node::onEnter();
    // Held in a local, as `spine` is for the cape.
    if (skeleton::SkeletonAnimation* figure = loadSpine("spine_alone_p5_nen")) {
        figure->setAnimation(0, "reposo", true);
        addChild(figure);
    }
    // The cape draws over the other figure.
    showLooping("spine_alone_p5_capa", "reposo");
}

bool View_alone_P5_cape::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
