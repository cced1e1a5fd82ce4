/*
 * Runs two independent tracks on one skeleton: the body on track 0, which taps drive, and the glow
 * on track 1, which startTransition drives. The custom property read on entry selects skeleton and
 * sound together.
 */
#include "Book/amontillado/View_amontillado_P24_rat.h"

#include "skeleton/TrackEntry.h"

using namespace stage;

void View_amontillado_P24_rat::onEnter() {
    Node::onEnter();
    const std::string suffix = customProperty();
    // Once a load has failed the flag stays set, so later entries skip loadSpine and leave spine
    // null.
    spine = noSkeleton ? nullptr : loadSpine("spine_amontillado_p24_rata" + suffix);
    noSkeleton = !spine;
    // Each entry loads the sound again, as it does the skeleton.
    fx = ORVAudioManager::sharedORVAudioManager()->loadFX("fx_amontillado_p24_rata" + suffix, false, "");
    if (!spine) return;
    spine->setAnimation(0, "reposo", true);
    spine->setAnimation(1, "luz", true);
    spine->setMix("luz", "transicion", 0.3f);
    spine->setMix("transicion", "oscuro", 0.3f);
    spine->setMix("reposo", "tap", 0.3f);
    spine->setMix("tap", "reposo", 0.3f);
    addChild(spine);
}

bool View_amontillado_P24_rat::onTouchBegan(Touch* touch, Event*) {
    if (takeTap(touchInSpine(touch))) {
        // Armed again when "reposo" takes over from "tap".
        rearmOnTrackEnd(spine->setAnimation(0, "tap", false));
        spine->addAnimation(0, "reposo", true, 0);
        playSound(fx);
    }
    return true;
}

void View_amontillado_P24_rat::startTransition() {
    if (!spine) return;
    // A time scale of 0.5 makes the clip last twice its length; "oscuro" waits in the queue until
    // it ends.
    if (skeleton::TrackEntry* entry = spine->setAnimation(1, "transicion", false)) entry->setTimeScale(0.5f);
    spine->addAnimation(1, "oscuro", true, 0);
}
