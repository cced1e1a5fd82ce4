/*
 * Shows an idling skeleton and makes its light flicker. The work is spread over three steps:
 * onEnter makes the skeleton and the flicker source, the end of the transition puts the light on
 * the skeleton, and update passes each new flicker value to that light.
 */
#include "Book/amontillado/View_amontillado_P23_montresor.h"

#include "Lighting/ORVLight.h"

using namespace stage;

void View_amontillado_P23_montresor::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_amontillado_p23_final");
    if (spine) {
        spine->setAnimation(0, "reposo", true);
        addChild(spine);
    }
    // A second entry keeps the same object but sets its ranges again.
    if (!flicker) flicker = std::make_unique<ORVCracklingLight>();
    flicker->setup(0.07f, 0.12f, 0.8f, 1.0f);
}

void View_amontillado_P23_montresor::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (spine) ORVLight::init(spine);
}

void View_amontillado_P23_montresor::update(float dt) {
    // Until the light is on the skeleton the brightness has nothing to act on.
    if (spine && flicker) ORVLight::setBrightness(spine, flicker->update(dt));
}

bool View_amontillado_P23_montresor::onTouchBegan(Touch* touch, Event*) {
    takeTap(touchInSpine(touch));
    return true;
}
