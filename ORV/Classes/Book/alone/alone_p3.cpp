#include "Book/alone/alone_p3.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVTimelines.h"
#include "Utils/ORVScratch.h"
#include "Utils/ORVScroll.h"
#include "stage/loader/SceneLoader.h"

using namespace stage;

void alone_p3::registerReaders() {
    ORVReaders::add<ORVScratch>();
}

void alone_p3::onEnter() {
    ORVTextPage::onEnter();
    ORVTimelines::play(this, "ORV/assets/ipad/alone/p3/prefabs/View_alone_P3_bottle.csb", "animation", true);
    ORVTimelines::play(this, "ORV/assets/ipad/alone/p3/prefabs/View_alone_P3_cascade.csb", "animation", true);
    timeline = SceneLoader::createTimeline("ORV/assets/ipad/alone/p3/prefabs/View_alone_P3_frog.csb");
    pageHolder = find("pageHolder");
    frogRect = find(pageHolder, "frogRect");
    bottle = find(pageHolder, "bottle");
    bottleRect = find(bottle, "bottleRect");
    playground = find(pageHolder, "bottlePlayground");
    pupils = find(pageHolder, "pupils");
    if (pupils) pupilsStartX = pupils->getPositionX();
    if (bottle) bottleStartX = bottle->getPositionX();
    if (ORVAudioManager* audio = manager->audioManager) {
        audio->loadAndPlayFX("fx_alone_p3_cascada", true, 1, "");
        fx = audio->loadFX("fx_alone_p3_rana", false, "");
    }
}

void alone_p3::onExit() {
    ORVTextPage::onExit();
    timeline = nullptr;
}

void alone_p3::update(float dt) {
    ORVPage::update(dt);
    ORVScroll::sharedORVScroll()->update(dt);
    if (!bottle) return;
    const float x = bottle->getPositionX();
    // Let go, the bottle drifts right towards 300 points past the playground's start, slowing down.
    if (playground && dragCount == 0) {
        const float rest = playground->getPositionX() + 300;
        if (x < rest) bottle->setPositionX(x + (1 - x / rest) * dt * 500);
    }
    // The eyes follow the bottle at a sixtieth of its movement.
    if (pupils) pupils->setPositionX(pupilsStartX - (bottleStartX - bottle->getPositionX()) / 60);
}

bool alone_p3::onTouchBegan(Touch* touch, Event*) {
    // The frog's box is in the page holder's space: the touch goes there too.
    if (canAnimate && frogRect && pageHolder &&
        frogRect->getBoundingBox().containsPoint(pageHolder->convertTouchToNodeSpace(touch))) {
        canAnimate = false;
        ORVTimelines::replay(this, timeline.get(), "animation", false, [self = WeakPtr<alone_p3>(this)] {
            if (alone_p3* page = self.get()) page->canAnimate = true;
        });
        if (manager->audioManager && fx) manager->audioManager->playFX(fx, 1);
    }
    // Only a touch on the bottle is claimed; without its playground the bottle has no bounds to
    // be dragged in.
    if (!bottle || !bottleRect || !playground ||
        !bottleRect->getBoundingBox().containsPoint(bottle->convertTouchToNodeSpace(touch)))
        return false;
    ++dragCount;
    bottle->stopAllActions();
    const Rect box = playground->getBoundingBox();
    ORVScroll::sharedORVScroll()->initScroll(box.getMinX(), box.getMaxX(), box.getMinY(), box.getMaxY(), 0.6f,
                                             bottle);
    isDragging = true;
    manager->setCanSwipe(false);
    return true;
}

void alone_p3::onTouchMoved(Touch* touch, Event* event) {
    if (isDragging) ORVScroll::sharedORVScroll()->onTouchMoved(touch, event);
}

void alone_p3::onTouchEnded(Touch* touch, Event* event) {
    if (dragCount > 0) --dragCount;
    ORVScroll::sharedORVScroll()->onTouchEnded(touch, event);
    isDragging = false;
    manager->setCanSwipe(true);
}

void alone_p3::onTouchCancelled(Touch*, Event*) {
    // A cancel ends the drag, without a glide, so the reader can swipe again.
    if (dragCount > 0) --dragCount;
    isDragging = false;
    manager->setCanSwipe(true);
}
