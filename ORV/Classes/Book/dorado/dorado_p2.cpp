/*
 * Fades the day background on a touch, in turn in and out, over the looping sound of the rider.
 * The flag canAnimate drops touches until the running fade has ended.
 */
#include "Book/dorado/dorado_p2.h"

#include "Book/dorado/View_dorado_P2_warrior.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "stage/actions/ActionEase.h"

using namespace stage;

void dorado_p2::registerReaders() {
    ORVReaders::add<View_dorado_P2_warrior>();
}

void dorado_p2::onEnter() {
    ORVTextPage::onEnter();
    dayBackground = find("background/dayBackground");
    if (manager->audioManager) manager->audioManager->loadAndPlayFX("fx_dorado_p2_caballero", true, 1, "");
    if (!manager->isIpad()) removeText();
}

bool dorado_p2::onTouchBegan(Touch*, Event*) {
    if (!canAnimate) return true;
    canAnimate = false;
    // Locked exactly as long as the rider, so both take the same touches and stay in step.
    const float lock = View_dorado_P2_warrior::LOCK_SECONDS;
    // Just one of the two branches below runs this, after the same 0.5 s. Without it the page
    // would take no second touch.
    auto* rearm = CallFunc::create([this] { canAnimate = true; });
    if (dayBackground) {
        ActionInterval* fade = fadeInNext ? static_cast<ActionInterval*>(FadeIn::create(lock))
                                          : static_cast<ActionInterval*>(FadeOut::create(lock));
        // Turned as the fade starts, so the next accepted touch runs the opposite one.
        fadeInNext = !fadeInNext;
        dayBackground->runAction(Sequence::create(EaseInOut::create(fade, 2), rearm));
    } else {
        // Without a background a plain delay stands in for the fade, and the page still unlocks.
        runAction(Sequence::create(DelayTime::create(lock), rearm));
    }
    if (manager->audioManager)
        manager->audioManager->loadAndPlayFX("fx_dorado_p2_transicionDiaNoche", false, 1, "");
    return true;
}
