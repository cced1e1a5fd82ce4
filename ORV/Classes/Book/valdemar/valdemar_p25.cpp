/*
 * Loops one clip from entry and keeps a second for the first tap. onEnter loads both, sets up the
 * parallax container and the fog inside it, and loads the tap's sound; onTouchBegan spends a
 * one-shot flag, then starts the waiting clip and the sound. onExit lets the waiting clip go.
 */
#include "Book/valdemar/valdemar_p25.h"

#include "Book/valdemar/View_valdemar_P25_scene.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVTimelines.h"
#include "Utils/ORVParallax2.h"
#include "Utils/ORVUtilities.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/ParallaxNode.h"

using namespace stage;

void valdemar_p25::registerReaders() {
    ORVReaders::add<ORVParallax2, View_valdemar_P25_scene>();
}

void valdemar_p25::onEnter() {
    ORVTextPage::onEnter();
    timeline = SceneLoader::createTimeline("ORV/escenas/ipad/valdemar/valdemar_p25_ipad.csb");
    // The running action keeps it.
    ORVTimelines::play(this, "ORV/assets/ipad/valdemar/p25/prefabs/View_valdemar_P25_visceras.csb",
                       "animation", true);
    auto* container = find<ORVParallax2>("parallaxContainer");
    if (container) {
        const std::vector<Vec2> ratios = {{0, 0}, {0, 0}, {0, 0}, {0.8f, -0.5f}, {0, 0}};
        container->initWithRatios(ratios, 40, -40, 0, manager->isIpad() ? -80 : -120, true, false, 0.15f,
                                  0.15f, true);
        container->setMultiplierXDevice(20);
        container->setMultiplierYDevice(20);
    }
    if (manager->audioManager) fxHands = manager->audioManager->loadFX("fx_valdemar_p25_manos", false, "");
    if (container) ORVUtilities::updateParticle(find(container->parallaxNode, "fog"), 400, 0.1f);
}

bool valdemar_p25::onTouchBegan(Touch*, Event*) {
    if (!canAnimate) return true;
    // Nothing in this class sets the flag back, so later taps stop at the check above.
    canAnimate = false;
    if (timeline) {
        runAction(timeline.get());
        timeline->play("animation", false);
    }
    if (fxHands) ORVAudioManager::sharedORVAudioManager()->playFX(fxHands, 1);
    return true;
}

void valdemar_p25::onExit() {
    ORVTextPage::onExit();
    // A first tap after this point would find no clip and play the sound alone.
    timeline = nullptr;
}
