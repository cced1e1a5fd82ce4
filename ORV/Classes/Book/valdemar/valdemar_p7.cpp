/*
 * Shows a room in parallax under a flickering lamp and plays a clip with a cough when the old man
 * is tapped. onEnter must go in order: the container's setup gives room, and setLight needs room.
 * The tap handler shares canAnimate with the clip's end callback, so one run finishes before the
 * next can start.
 */
#include "Book/valdemar/valdemar_p7.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "Pages/ORVTimelines.h"
#include "stage/core/Director.h"
#include "stage/core/Touch.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void valdemar_p7::onEnter() {
    ORVTextPage::onEnter();
    auto* container = find<ORVParallax2>("parallaxContainer");
    if (Node* placeholder = find(container, "textPlaceHolder"); placeholder && text) {
        text->removeFromParent();
        placeholder->addChild(text);
    }
    timeline = SceneLoader::createTimeline("ORV/assets/ipad/valdemar/p7/prefabs/View_valdemar_P7_oldMan.csb");
    oldMan = find(container, "room/oldMan");
    if (container) {
        const std::vector<Vec2> ratios{Vec2(2, 0.5f),    Vec2(2.3f, 0.5f), Vec2(2.5f, 0.5f),
                                       Vec2(3.5f, 1.3f), Vec2(3.5f, 1.3f), Vec2(0, 0)};
        const Size visible = Director::getInstance()->getVisibleSize();
        const bool ipad = manager->isIpad();
        if (!ipad) {
            container->setAnchorPoint(Vec2(0.5f, 0.5f));
            container->setPosition(visible.width / 2, visible.height / 2);
        }
        container->initWithRatios(ratios, 40, -40, 40, ipad ? -80 : -50, false, false, 0.07f, 0.15f, true);
        container->setMultiplierXDevice(20);
        container->setMultiplierYDevice(20);
        container->setInvertYAxisDevice(true);
        container->setInvertXAxisDevice(true);
        room = find(container->parallaxNode, "room");
    }
    setLight();
    if (manager->audioManager) fxCough = manager->audioManager->loadFX("fx_valdemar_p7_tos", false, "");
}

void valdemar_p7::setLight() {
    // room stays null when the container is missing, and the page then has no lamp.
    if (!room) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    ORVLighting lamp;
    lamp.sprites = {"room"};
    lamp.color = Color3B(255, 222, 144);
    lamp.cutoffRadius = 2400;
    lamp.halfRadius = 0.8f;
    lamp.depth = 400;
    // The lamp sits 50 in from the right edge at nine tenths of the height: 1000 high gives 1.8 *
    // 1000 / 2 = 900.
    lamp.position = Vec2(visible.width - 50, 1.8f * visible.height / 2);
    lamp.ambient = Color3B(170, 170, 170);
    // The flicker sets the brightness every frame.
    lamp.flicker = ORVLighting::Flicker{0.07f, 0.12f, 0.2f, 0.3f};
    light = lamp.apply(room->getParent(), this, lookup);
}

void valdemar_p7::onExit() {
    ORVTextPage::onExit();
    timeline = nullptr;
}

bool valdemar_p7::onTouchBegan(Touch* touch, Event*) {
    if (!canAnimate || !oldMan || !timeline) return true;
    Node* sprite = find(oldMan, "sprite");
    // The sprite's box is in oldMan's space, and the layers above it move, so the touch is
    // converted afresh at each tap.
    if (!sprite || !sprite->getBoundingBox().containsPoint(oldMan->convertTouchToNodeSpace(touch)))
        return true;
    canAnimate = false;
    Timeline* cough =
        ORVTimelines::replay(this, timeline.get(), "animation", false, [self = WeakPtr<valdemar_p7>(this)] {
            if (valdemar_p7* page = self.get()) page->canAnimate = true;
        });
    // At this speed a clip of 3 s ends after 2.5 s, and taps count again that much sooner.
    if (cough) cough->setTimeSpeed(1.2f);
    if (fxCough && manager->audioManager) manager->audioManager->playFX(fxCough, 1);
    return true;
}
