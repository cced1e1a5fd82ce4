/*
 * Sets the vault moving on entry and then leaves it to repeating actions and one scheduled
 * callback. The parallax container supplies the layer node from which the wall, the shadow, the
 * chains and the dust are looked up, so it has to be initialised first. Drop sounds are loaded
 * once on entry and picked later by playDrop.
 */
#include "Book/amontillado/amontillado_p12.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "Pages/ORVTimelines.h"
#include "Utils/ORVParallax2.h"
#include "Utils/ORVUtilities.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/base/Random.h"
#include "stage/nodes/ParallaxNode.h"

#include <algorithm>
#include <cmath>

using namespace stage;

namespace {
// Swings a node between -angle and +angle for ever, eased each way.
void swing(Node* node, float angle, float seconds) {
    // Lets callers pass a lookup that found nothing.
    if (!node) return;
    // One full cycle takes twice `seconds`, 18 s for the chains here. The very first move covers
    // only half the arc, from the rest angle to -angle.
    node->runAction(
        RepeatForever::create(Sequence::create({EaseInOut::create(RotateTo::create(seconds, -angle), 2),
                                                EaseInOut::create(RotateTo::create(seconds, angle), 2)})));
}
} // namespace

void amontillado_p12::registerReaders() {
    ORVReaders::add<ORVParallax2>();
}

void amontillado_p12::onEnter() {
    ORVTextPage::onEnter();
    timeline = ORVTimelines::play(this, TIMELINE, "animation", true);

    Node* layers = nullptr;
    if (auto* parallax = find<ORVParallax2>("parallaxContainer")) {
        const bool tablet = manager->isIpad();
        parallax->initWithRatios({Vec2(3, 3), Vec2(0.5f, 1), Vec2(0, 0), Vec2(0, 0)}, tablet ? 120 : 60, -32,
                                 tablet ? 44 : 15, tablet ? -60 : -30, true, false, 0.07f, 0.15f, true);
        parallax->setMultiplierXDevice(20);
        parallax->setMultiplierYDevice(20);
        // Stays null when the container is missing; the lookups below start from it.
        layers = parallax->parallaxNode;
    }
    Node* wall = find(layers, "wall");
    shadow = find(wall, "shadow");
    // Scheduled only with a shadow present, which is why moveShadows uses the pointer unchecked.
    if (shadow) schedule(scheduleSelector(&amontillado_p12::moveShadows), SHADOW_INTERVAL, REPEAT_FOREVER, 0);

    Node* column = find(layers, "secondColumn");
    swing(find(column, "chain1"), 1, CHAIN_SWING_SECONDS);
    swing(find(column, "chain2"), 0.5f, CHAIN_SWING_SECONDS);
    ORVUtilities::updateParticle(find(column, "vossa"), 400, 0.1f);

    // The preset is adjusted before apply, which puts the light on the wall inside the parallax
    // layers.
    ORVLighting lamp = ORVLighting::centredLamp({"wall"}, 400, {0.07f, 0.12f, 0.6f, 1.1f});
    lamp.color = Color3B(255, 194, 144);
    lamp.apply(layers, this, lookup);

    if (ORVAudioManager* audio = manager->audioManager) {
        // Only sounds that loaded are kept, so the list may hold fewer than two.
        for (const char* name : {"fx_amontillado_p12_gota1", "fx_amontillado_p12_gota2"})
            if (FMOD::Sound* sound = audio->loadFX(name, false, "")) dropSounds.push_back(sound);
    }
    // The delay comes first: the first drop falls 11 s after entry.
    runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(DROP_INTERVAL), CallFunc::create([this] { playDrop(); })})));
}

void amontillado_p12::onExit() {
    ORVTextPage::onExit();
    timeline = nullptr;
}

void amontillado_p12::playDrop() {
    // An empty list must stop here, because size() - 1 below would wrap around to a huge index.
    if (dropSounds.empty() || !manager->audioManager) return;
    // A draw of 0.3 gives 0 and 0.7 gives 1. With a single sound loaded, the min turns that 1 into
    // 0.
    const auto pick = static_cast<std::size_t>(std::floor(2 * Random::unit()));
    manager->audioManager->playFX(dropSounds[std::min(pick, dropSounds.size() - 1)], 1);
}

void amontillado_p12::moveShadows(float) {
    const float r1 = static_cast<float>(Random::unit());
    const float r2 = static_cast<float>(Random::unit());
    const float r3 = static_cast<float>(Random::unit());
    // Each action lasts one interval, so a tremble ends about when the next begins. Skew runs from
    // -0.5 to 1, height from 1 to 1.02 and opacity from 204 to 229; draws of 0.5 give 0.25, 1.01
    // and 216.
    shadow->runAction(
        Spawn::create({SkewTo::create(SHADOW_INTERVAL, -0.5f + 1.5f * r1, 0),
                       ScaleTo::create(SHADOW_INTERVAL, 1, 1 + 0.02f * r2),
                       FadeTo::create(SHADOW_INTERVAL, static_cast<uint8_t>(std::floor(204 + 25.5f * r3)))}));
}
