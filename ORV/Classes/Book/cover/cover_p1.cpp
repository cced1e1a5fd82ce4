/*
 * Lights the cover with a flickering lamp and replays a clip with a sound when the cameo is
 * tapped. canAnimate is the gate: a tap closes it and the end of the replay opens it again, so
 * taps during the clip are ignored.
 */
#include "Book/cover/cover_p1.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "Pages/ORVTimelines.h"
#include "Utils/ORVFinger.h"
#include "stage/core/Director.h"
#include "stage/loader/SceneLoader.h"

using namespace stage;

void cover_p1::registerReaders() {
    ORVReaders::add<ORVFinger>();
}

void cover_p1::onEnter() {
    ORVTextPage::onEnter();
    timeline = SceneLoader::createTimeline("ORV/escenas/ipad/cover/cover_p1_ipad.csb");
    background = find("background");
    cameo = find(background, "camafeo");
    light =
        ORVLighting::centredLamp({"background"}, 400, {0.07f, 0.12f, 0.8f, 1.1f}).apply(this, this, lookup);
    // Loaded once: every tap on the cameo plays the same groan.
    if (manager->audioManager) fx = manager->audioManager->loadFX("fx_cover_p1_zombie", false, "");
}

void cover_p1::onExit() {
    ORVTextPage::onExit();
    // Drops the page's reference; onEnter creates a new timeline on the next entry.
    timeline = nullptr;
}

bool cover_p1::onTouchBegan(Touch* touch, Event*) {
    if (!canAnimate || !cameo || !background) return true;
    // The cameo's box is in the background's space: the touch goes there too.
    if (!cameo->getBoundingBox().containsPoint(background->convertTouchToNodeSpace(touch))) return true;
    canAnimate = false;
    // The weak pointer lets the end callback outlive the page: if the page is gone, nothing is
    // reset.
    ORVTimelines::replay(this, timeline.get(), "animation", false, [self = WeakPtr<cover_p1>(this)] {
        if (cover_p1* page = self.get()) page->canAnimate = true;
    });
    if (manager->audioManager && fx) manager->audioManager->playFX(fx, 1);
    return true;
}
