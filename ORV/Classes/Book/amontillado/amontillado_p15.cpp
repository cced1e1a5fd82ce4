/*
 * Lights the background with a flickering lamp that travels with the walking characters. onEnter
 * starts the scene clip, finds the walkers and keeps the light that apply returns; update then
 * moves that light each frame. The walking sound is started once per entry.
 */
#include "Book/amontillado/amontillado_p15.h"

#include "Book/amontillado/View_amontillado_P15_characters.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "stage/base/Random.h"
#include "stage/core/Director.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"

#include <cmath>

using namespace stage;

void amontillado_p15::registerReaders() {
    ORVReaders::add<View_amontillado_P15_characters>();
}

void amontillado_p15::onEnter() {
    ORVTextPage::onEnter();
    // The tablet's clip on every device, from a random frame of its loop.
    if (Timeline* timeline =
            SceneLoader::createTimeline("ORV/escenas/ipad/amontillado/amontillado_p15_ipad.csb")) {
        runAction(timeline);
        // The fraction is scaled by the last frame and rounded down: 0.5 of 240 gives frame 120.
        timeline->setCurrentFrame(static_cast<int>(std::floor(Random::unit() * timeline->getEndFrame())));
        timeline->play("animation", true);
    }
    fortunatoSpine = find<View_amontillado_P15_characters>("background/fortunatoSpine");

    // Every setting is filled in before apply, which receives the page both as the root for the
    // sprite path and as the owner.
    ORVLighting lamp;
    lamp.sprites = {"background/bg"};
    lamp.color = Color3B(255, 240, 204);
    lamp.cutoffRadius = 3000;
    lamp.halfRadius = 0.2f;
    lamp.depth = 500;
    lamp.ambient = Color3B(10, 10, 10);
    lamp.normalMap = "Images/Normalmaps/normalmap_amontillado_p15.png";
    lamp.flicker = ORVLighting::Flicker{0.5f, 0.9f, 1.4f, 2.9f};
    // Kept because update needs it to move the lamp.
    light = lamp.apply(this, this, lookup);

    if (manager->audioManager)
        manager->audioManager->loadAndPlayFX("fx_amontillado_p15_personajes-caminan", false, 1, "");
}

void amontillado_p15::update(float dt) {
    // The base page's own per-frame work still has to run, since this override replaces it.
    ORVPage::update(dt);
    // The walker's x in the background's space is taken as the scene's x.
    if (light && fortunatoSpine)
        light->setLightPos(
            Vec2(fortunatoSpine->getPositionX(), Director::getInstance()->getVisibleSize().height / 4));
}
