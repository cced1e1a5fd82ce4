/*
 * Ties the volume of a looping sound to finger movement: touches only set a flag, and update turns
 * it into a rising or falling volume.
 */
#include "Book/dorado/dorado_p3.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Utils/ORVScratch.h"

#include <algorithm>

void dorado_p3::registerReaders() {
    ORVReaders::add<ORVScratch>();
}

void dorado_p3::onEnter() {
    ORVTextPage::onEnter();
    if (manager->audioManager)
        channel = manager->audioManager->loadAndPlayFX("fx_dorado_p3_rascaCara", true, 1, "");
    // The loop starts at once but silent, so later only its volume has to change.
    setVolume(0);
    if (!manager->isIpad()) removeText();
}

bool dorado_p3::onTouchBegan(stage::Touch*, stage::Event*) {
    touched = true;
    return true;
}

void dorado_p3::onTouchMoved(stage::Touch*, stage::Event*) {
    touched = true;
}

void dorado_p3::update(float dt) {
    ORVPage::update(dt);
    if (touched) {
        idleTime = 0;
        // Cleared each frame, so a finger that rests without moving counts as idle.
        touched = false;
        if (volume < 1) setVolume(volume + RISE_PER_SECOND * dt);
    } else {
        idleTime += dt;
        // After 0.05 s without movement, full volume falls to silence in 0.4 s; the rise takes
        // about 0.67 s.
        if (idleTime >= HOLD_SECONDS && volume > 0) setVolume(volume - FALL_PER_SECOND * dt);
    }
}

void dorado_p3::setVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    if (channel) channel->setVolume(volume);
}
