/*
 * Lights the background once and keeps the shadow moving through a callback repeated every 0.13 s.
 * Each call gives the shadow a new random skew and opacity to reach.
 */
#include "Book/amontillado/amontillado_p21.h"

#include "Book/amontillado/View_amontillado_P21_montresor.h"
#include "Pages/ORVLighting.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Random.h"

using namespace stage;

void amontillado_p21::registerReaders() {
    ORVReaders::add<View_amontillado_P21_montresor>();
}

void amontillado_p21::onEnter() {
    ORVTextPage::onEnter();
    shadow = find("background/shadow");
    ORVLighting::centredLamp({"background"}, 400, {0.06f, 0.1f, 0.8f, 1.1f}).apply(this, this, lookup);
    schedule(scheduleSelector(&amontillado_p21::setupShadow), 0.13f, REPEAT_FOREVER, 0);
}

void amontillado_p21::setupShadow(float) {
    if (!shadow) return;
    // Each step starts where the last one left the shadow.
    const float skew = static_cast<float>(Random::unit());
    // Ranges from 229.5 to 255, cut to a whole number: a draw of 0.5 gives 242.25, stored as 242.
    const auto opacity = static_cast<uint8_t>(Random::unit() * 25.5 + 229.5);
    // The actions last as long as the schedule's interval, so one step ends about when the next
    // begins and the movement looks continuous.
    shadow->runAction(Spawn::create(SkewTo::create(0.13f, skew, 0), ScaleTo::create(0.13f, 1),
                                    FadeTo::create(0.13f, opacity)));
}
