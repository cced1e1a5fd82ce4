/*
 * Swings a pendulum and pulses the depth of its lamp, as two separate actions started in onEnter.
 * The pulse schedules depthUp and depthDown, which share the depth field and pass it on to the
 * light when there is one.
 */
#include "Book/valdemar/valdemar_p3.h"

#include "Lighting/ORVMultiLightEffect.h"
#include "Pages/ORVPendulum.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void valdemar_p3::onEnter() {
    ORVTextPage::onEnter();
    runAction(
        ORVPendulum::pulse([this] { schedule(scheduleSelector(&valdemar_p3::depthUp), 0.01f, 10, 0); },
                           [this] { schedule(scheduleSelector(&valdemar_p3::depthDown), 0.01f, 10, 0); }));
    pendulum = find<Sprite>("background/pendulum");
    // The sounds are loaded below, before the swing's first step plays one.
    if (pendulum)
        pendulum->runAction(ORVPendulum::swing([this] { ORVPendulum::play(fxLeftToRight); },
                                               [this] { ORVPendulum::play(fxRightToLeft); }));
    // Comes after the pendulum lookup, as setLight makes no lamp without it.
    setLight();
    ORVPendulum::loadSounds(fxLeftToRight, fxRightToLeft);
}

void valdemar_p3::setLight() {
    if (pendulum) light = ORVPendulum::lamp(depth).apply(this, this, lookup);
}

void valdemar_p3::depthUp(float) {
    // depth is never reset, so both steps and both schedules must stay equal, or it would drift
    // with each pulse.
    depth += 3;
    if (light) light->setDepth(depth);
}

void valdemar_p3::depthDown(float) {
    depth -= 3;
    if (light) light->setDepth(depth);
}
