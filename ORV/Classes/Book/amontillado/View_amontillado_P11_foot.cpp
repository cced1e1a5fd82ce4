/*
 * Loads a skeleton without starting a clip, then plays "animation" once for each accepted tap.
 */
#include "Book/amontillado/View_amontillado_P11_foot.h"

void View_amontillado_P11_foot::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_amontillado_p11_serpiente");
    if (spine) addChild(spine);
    loadSound(fx, "fx_amontillado_p11_serpiente");
}

bool View_amontillado_P11_foot::onTouchBegan(stage::Touch* touch, stage::Event*) {
    // A tap that is refused or misses the skeleton is still claimed.
    if (!takeTap(touchInSpine(touch))) return true;
    rearmOnTrackEnd(spine->setAnimation(0, "animation", false));
    playSound(fx);
    return true;
}
