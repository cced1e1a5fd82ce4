/*
 * One skeleton carries both men: track 0 is Montresor and track 1 Fortunato, so a tap can replace
 * the first animation without disturbing the second. onEnter prepares skeleton and laugh, and
 * onTouchBegan uses both once takeTap accepts.
 */
#include "Book/amontillado/View_amontillado_P21_montresor.h"

using namespace stage;

void View_amontillado_P21_montresor::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_amontillado_p21_ultimo_ladrillo");
    if (spine) {
        spine->setAnimation(0, "montresor", true);
        spine->setAnimation(1, "fortunato", true);
        // Blends the loop into "tap" over 0.3 s instead of jumping.
        spine->setMix("montresor", "tap", 0.3f);
        addChild(spine);
    }
    fx = ORVAudioManager::sharedORVAudioManager()->loadFX("fx_amontillado_p21_risaHisterica", false, "");
}

bool View_amontillado_P21_montresor::onTouchBegan(Touch* touch, Event*) {
    // Nothing queued after "tap": track 0 keeps its last pose, track 1 goes on looping.
    if (takeTap(touchInSpine(touch))) {
        spine->setAnimation(0, "tap", false);
        playSound(fx);
    }
    return true;
}
