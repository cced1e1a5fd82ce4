/*
 * A strike sets off several effects at once: "rayo" on track 0 with the rest loop queued behind
 * it, the torch, the vibration and a random thunder. Track 1 is left alone, and the end of "rayo"
 * arms the next strike.
 */
#include "Book/valdemar/View_valdemar_P20_room.h"

#include "Native/ORVFlashlight.h"
#include "Utils/mstd.h"
#include "stage/base/Random.h"
#include "stage/core/Device.h"

using namespace stage;

void View_valdemar_P20_room::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_valdemar_p20_rayo");
    if (spine) {
        spine->setAnimation(0, "reposo", true);
        spine->setAnimation(1, "lengua", true);
        spine->setMix("rayo", "reposo", 0.3f);
        spine->setMix("reposo", "rayo", 0.3f);
        addChild(spine);
    }
    // The list outlives an exit, so a second entry does not append the thunders again and the
    // index below still covers the whole list.
    if (fxList.empty())
        for (int i = 1; i <= 4; ++i) {
            FMOD::Sound* thunder = nullptr;
            loadSound(thunder, "fx_valdemar_p20_trueno" + mstd::to_string(i));
            fxList.push_back(thunder);
        }
}

bool View_valdemar_P20_room::onTouchBegan(Touch* touch, Event*) {
    if (!takeTap(touchInSpine(touch))) return true;
    // Re-armed when the queued rest loop takes over (the mix before "rayo" ends).
    rearmOnTrackEnd(spine->setAnimation(0, "rayo", false));
    spine->addAnimation(0, "reposo", true, 0);
    ORVFlashlight::switchFlash(true);
    runAction(Sequence::create(DelayTime::create(0.5f),
                               CallFunc::create([] { ORVFlashlight::switchFlash(false); })));
    Device::vibrate(0.5f);
    // Truncation gives 0 to 3: a draw of 0.6 gives 2, the third thunder. The size check would drop
    // an index of 4.
    const auto index = static_cast<std::size_t>(Random::unit() * 4);
    if (index < fxList.size()) playSound(fxList[index]);
    return true;
}
