/*
 * Turns and pulses three layers in a parallax container and plays one clip and one sound at the
 * first touch. onEnter loads the clip, sets up the container and calls animate; onExit lets the
 * clip go.
 */
#include "Book/valdemar/valdemar_p12.h"

#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Utils/ORVParallax2.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Director.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/ParallaxNode.h"

using namespace stage;

void valdemar_p12::registerReaders() {
    ORVReaders::add<ORVParallax2>();
}

void valdemar_p12::onEnter() {
    ORVTextPage::onEnter();
    timeline = SceneLoader::createTimeline("ORV/escenas/ipad/valdemar/valdemar_p12_ipad.csb");
    auto* container = find<ORVParallax2>("background/spirals");
    if (container) {
        if (!manager->isIpad()) {
            const Size visible = Director::getInstance()->getVisibleSize();
            container->setAnchorPoint(Vec2(0.5f, 0.5f));
            container->setPosition(Vec2(visible.width / 2, visible.height / 2));
        }
        container->initWithRatios({Vec2(2, -2), Vec2(5, -5), Vec2(4, -4)}, 40, -40, 60, -80, true, false,
                                  0.07f, 0.15f, true);
        container->setMultiplierXDevice(20);
        container->setMultiplierYDevice(20);
        // animate looks for the layers under this node, so it has to be set before that call;
        // without it nothing turns.
        parallaxNode = container->parallaxNode;
    }
    animate();
    if (manager->audioManager) sighFx = manager->audioManager->loadFX("fx_valdemar_p12_suspiro", false, "");
}

void valdemar_p12::animate() {
    if (!parallaxNode) return;
    // A pattern of 2 s, to 76 and then to 159; only its clones are run.
    auto* pulse = Sequence::create(FadeTo::create(1, 76), FadeTo::create(1, 159));
    // Two pulses fill the 4 s turn. Each round covers 350 degrees, so it ends 10 short of where it
    // began and the pulse falls at a new angle each time.
    auto* a = Spawn::create(RotateBy::create(4, 350), Sequence::create(pulse->clone(), pulse->clone()));
    // One pulse, then 159 held for the rest of the turn.
    auto* b = Spawn::create(RotateBy::create(4, 350), pulse->clone());
    if (Node* layer = find(parallaxNode, "250")) layer->runAction(RepeatForever::create(b));
    if (Node* layer = find(parallaxNode, "300")) layer->runAction(RepeatForever::create(a->clone()));
    if (Node* layer = find(parallaxNode, "200")) layer->runAction(RepeatForever::create(a->clone()));
}

bool valdemar_p12::onTouchBegan(Touch*, Event*) {
    // Later touches are still claimed but start nothing.
    if (!canAnimate) return true;
    canAnimate = false;
    if (timeline) {
        // The clip advances as an action of the page, so it is run here and then told to play.
        runAction(timeline.get());
        timeline->play("animation", false);
    }
    if (manager->audioManager && sighFx) manager->audioManager->playFX(sighFx, 1);
    return true;
}

void valdemar_p12::onExit() {
    ORVTextPage::onExit();
    timeline = nullptr;
}
