/*
 * Builds two separate looping skeletons, the wine first, so that at equal z-order it is drawn
 * behind Fortunato.
 */
#include "Book/amontillado/View_amontillado_P4_fortunato.h"

void View_amontillado_P4_fortunato::onEnter() {
    Node::onEnter();
    if (skeleton::SkeletonAnimation* wine = loadSpine("spine_amontillado_p4_vino")) {
        wine->setAnimation(0, "reposo", true);
        addChild(wine);
    }
    showLooping("spine_amontillado_p4_fortunato", "reposo");
}

bool View_amontillado_P4_fortunato::onTouchBegan(stage::Touch* touch, stage::Event*) {
    return tapWithoutEffect(touch);
}
