/*
 * Flies a raven between two perches. A tap starts the take-off and flight animations and hands
 * over to ravenToPosition, which moves the skeleton; land ends the flight, switches the side and
 * allows the next tap. The croaks come from events inside the animations, apart from the taps.
 */
#include "Book/dorado/View_dorado_P5_crow.h"

#include "skeleton/Event.h"
#include "stage/base/Random.h"

#include <cmath>

using namespace stage;

void View_dorado_P5_crow::onEnter() {
    Node::onEnter();
    spine = loadSpine("spine_dorado_p5_cuervo");
    if (spine) {
        // One blend of 0.3 s for each change in the cycle of rest, take-off, flight and landing,
        // so no pose jumps.
        spine->setMix("reposo", "despegue", 0.3f);
        spine->setMix("despegue", "vuelo", 0.3f);
        spine->setMix("vuelo", "aterrizaje", 0.3f);
        spine->setMix("aterrizaje", "reposo", 0.3f);
        // It lands as the page opens.
        spine->setAnimation(0, "aterrizaje", false);
        spine->addAnimation(0, "reposo", true, 0);
        addChild(spine);
        spine->setEventListener([this](skeleton::TrackEntry*, const skeleton::Event& event) {
            if (event.getName() != "graznido" || croaks.empty()) return;
            // Picks one of three croaks: 0.5 * 3 = 1.5 gives index 1. The check on the next line
            // covers a draw of exactly 1, which would give index 3.
            const std::size_t index = static_cast<std::size_t>(std::floor(Random::unit() * 3));
            if (index < croaks.size()) playSound(croaks[index]);
        });
    }
    if (Node* perch = find("leftPosition")) leftPosition = perch->getPosition();
    startPosition = Vec2(0, 0);
    loadSound(fxRightToLeft, "fx_dorado_p5_cuervoDerechaIzquierda");
    loadSound(fxLeftToRight, "fx_dorado_p5_cuervoIzquierdaDerecha");
    // Filled only while empty, so entering the page again doesn't append the same three sounds.
    if (croaks.empty())
        for (const char* name :
             {"fx_dorado_p5_graznido1", "fx_dorado_p5_graznido2", "fx_dorado_p5_graznido3"}) {
            FMOD::Sound* sound = nullptr;
            loadSound(sound, name);
            croaks.push_back(sound);
        }
}

bool View_dorado_P5_crow::onTouchBegan(Touch* touch, Event*) {
    if (takeTap(touchInSpine(touch))) {
        spine->setAnimation(0, "despegue", false);
        // The flight loop plays at 2.5 times its own speed.
        if (skeleton::TrackEntry* flight = spine->addAnimation(0, "vuelo", true, 0))
            flight->setTimeScale(2.5f);
        ravenToPosition();
    }
    return true;
}

// The target is the perch it isn't on. With leftPosition at (-600, 100), the flight from the right
// goes to (-1800, 300), mirrors the skeleton in place and comes back to (-600, 100).
void View_dorado_P5_crow::ravenToPosition() {
    if (!spine) return;
    Vec2 offset(1200, 200);
    Vec2 target = startPosition;
    if (onLeft) {
        playSound(fxLeftToRight);
    } else {
        offset = Vec2(-1200, 200);
        target = leftPosition;
        playSound(fxRightToLeft);
    }
    // Past the perch and up, a turn, back onto the perch: armed again on landing, 3.9 s after.
    spine->runAction(Sequence::create(DelayTime::create(0.3f), MoveTo::create(2, target + offset),
                                      ScaleTo::create(0, -spine->getScaleX(), 1),
                                      MoveTo::create(1.6f, target), CallFunc::create([this] { land(); })));
}

void View_dorado_P5_crow::land() {
    spine->setAnimation(0, "aterrizaje", false);
    spine->addAnimation(0, "reposo", true, 0);
    // The side changes only on landing, so during the flight onLeft still names the perch it left.
    onLeft = !onLeft;
    canAnimate = true;
}
