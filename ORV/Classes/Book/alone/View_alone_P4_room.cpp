/*
 * Sets up a storm skeleton and four thunders on entry, then leaves the view idle until animate()
 * is called. That call uses track 0 for the fright and its return to rest, and track 1 for the
 * lightning over it.
 */
#include "Book/alone/View_alone_P4_room.h"

#include "Native/ORVFlashlight.h"
#include "stage/base/Random.h"
#include "stage/core/Device.h"

#include <cmath>

void View_alone_P4_room::onEnter() {
    Node::onEnter();
    if (showLooping("spine_alone_p4_tormenta", "reposo")) {
        spine->setMix("reposo", "susto", 0.3f);
        spine->setMix("susto", "reposo", 0.3f);
    }
    // The thunders of the valdemar chapter.
    if (fxList.empty())
        for (const char* name : {"fx_valdemar_p20_trueno1", "fx_valdemar_p20_trueno2",
                                 "fx_valdemar_p20_trueno3", "fx_valdemar_p20_trueno4"}) {
            FMOD::Sound* sound = nullptr;
            loadSound(sound, name);
            // Pushed whatever the load gave, so the list has four places for the index drawn in
            // animate().
            fxList.push_back(sound);
        }
}

void View_alone_P4_room::animate() {
    if (!spine || !takeTap(true)) return;
    spine->setAnimation(1, "trueno", false);
    // The room is armed again when the rest loop takes over from the fright.
    rearmOnTrackEnd(spine->setAnimation(0, "susto", false));
    spine->addAnimation(0, "reposo", true, 0);
    ORVFlashlight::switchFlash(true);
    runAction(stage::Sequence::create(stage::DelayTime::create(0.5f),
                                      stage::CallFunc::create([] { ORVFlashlight::switchFlash(false); })));
    stage::Device::vibrate(0.5f);
    // A draw of 0.6 gives 2.4, so index 2, the third thunder.
    const std::size_t index = static_cast<std::size_t>(std::floor(stage::Random::unit() * 4));
    if (index < fxList.size()) playSound(fxList[index]);
}
