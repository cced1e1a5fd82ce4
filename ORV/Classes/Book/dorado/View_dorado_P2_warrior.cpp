/*
 * Swaps the rider's skin between day and night on a touch, while his ride loops on.
 */
#include "Book/dorado/View_dorado_P2_warrior.h"

void View_dorado_P2_warrior::onEnter() {
    Node::onEnter();
    if (showLooping("spine_dorado_p2_caballero", "cabalgando")) spine->setSkin("dia");
}

bool View_dorado_P2_warrior::onTouchBegan(stage::Touch*, stage::Event*) {
    if (!spine || !takeTap(true)) return true;
    isDay = !isDay;
    const std::string skin = isDay ? "dia" : "noche";
    // The swap falls 0.1 s into the lock and the other 0.4 s fill it up to LOCK_SECONDS.
    rearmAfter({stage::DelayTime::create(0.1f),
                stage::CallFunc::create([this, skin] { spine->setSkin(skin); }),
                stage::DelayTime::create(LOCK_SECONDS - 0.1f)});
    return true;
}
