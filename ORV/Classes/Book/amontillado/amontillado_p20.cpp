/*
 * Starts in a waiting state: parallax disabled, dialog loaded, and a scheduled callback giving the
 * black layer over Fortunato a new random opacity at a fixed interval. The first touch runs
 * animate, which starts the wall, black, shadow and Fortunato movements side by side. Fortunato's
 * sequence alone carries the follow-up, switching on the parallax and then fading in the dialog.
 * When the outgoing transition starts, the flicker is stopped and its layer removed.
 */
#include "Book/amontillado/amontillado_p20.h"

#include "Book/amontillado/View_amontillado_P20_fortunato.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "Utils/ORVParallax2.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Random.h"
#include "stage/core/Director.h"
#include "stage/nodes/ParallaxNode.h"

using namespace stage;

void amontillado_p20::registerReaders() {
    ORVReaders::add<View_amontillado_P20_fortunato, ORVParallax2>();
}

void amontillado_p20::onEnter() {
    ORVTextPage::onEnter();
    parallax = find<ORVParallax2>("parallaxContainer");
    if (parallax) {
        parallax->initWithRatios({{1, 1}}, 20, -20, 20, -20, false, false, 0.07f, 0.15f, true);
        parallax->setMultiplierXDevice(20);
        parallax->setMultiplierYDevice(20);
        // Still until the reveal ends.
        parallax->enabled = false;
    }
    Node* layers = parallax ? parallax->parallaxNode : nullptr;
    wall = find("pageHolder/wall");
    blackSolid = find("pageHolder/blackSolid");
    fortunatoBlack = find(layers, "fortunatoPH/blackSolid");
    shadow = find("pageHolder/shadow");
    fortunato = find<View_amontillado_P20_fortunato>(layers, "fortunatoPH/fortunato");
    dialogPlaceHolder = find("pageHolder/dialogPlaceHolder");
    if (dialogPlaceHolder) loadDialogWithIndex(1, dialogPlaceHolder, false);
    setLights();
    // One speed a visit, drawn once: 0.08 to 0.15 s.
    const float interval = static_cast<float>(Random::unit()) * 0.07f + 0.08f;
    // Repeats until onExitTransitionDidStart unschedules it with the same selector.
    schedule(scheduleSelector(&amontillado_p20::blackCrackling), interval, REPEAT_FOREVER, 0);
    fx = manager->audioManager
             ? manager->audioManager->loadFX("fx_amontillado_p20_apareceFortunato", false, "")
             : nullptr;
}

void amontillado_p20::setLights() {
    ORVLighting lamp = ORVLighting::centredLamp({"pageHolder/wall", "pageHolder/wall/wall2"}, 400,
                                                {0.07f, 0.12f, 0.5f, 0.8f});
    lamp.ambient = Color3B(130, 130, 130);
    lamp.apply(this, this, lookup);
}

void amontillado_p20::blackCrackling(float) {
    // Opacity runs from 10 to 50 out of 255: a draw of 0.5 gives 0.5 * 40 + 10 = 30, so the layer
    // stays a thin veil.
    if (fortunatoBlack) fortunatoBlack->setOpacity(static_cast<uint8_t>(Random::unit() * 40 + 10));
}

bool amontillado_p20::onTouchBegan(Touch*, Event*) {
    // Any touch, also the start of a drag.
    if (canAnimate) {
        // Nothing here sets this again, so the relative MoveBy in animate cannot add up over
        // several touches.
        canAnimate = false;
        animate();
    }
    return true;
}

void amontillado_p20::animate() {
    const Size visible = Director::getInstance()->getVisibleSize();
    if (wall)
        wall->runAction(EaseInOut::create(
            MoveTo::create(0.8f, Vec2(visible.width / 2, manager->isIpad() ? 0.0f : 120.0f)), 2));
    if (blackSolid) blackSolid->runAction(FadeOut::create(1));
    // Full at 0.5 + 0.5 = 1 s, just as the page's black has finished fading out.
    if (shadow) shadow->runAction(Sequence::create(DelayTime::create(0.5f), FadeIn::create(0.5f)));
    if (fortunato) {
        // Rotation, lift and growth share one duration, so a single ease shapes them as one
        // movement.
        auto* forward = Spawn::create(RotateTo::create(0.8f, 0), MoveBy::create(0.8f, Vec2(0, 40)),
                                      ScaleTo::create(0.8f, 1.25f));
        fortunato->runAction(
            Sequence::create(EaseInOut::create(forward, 2), CallFunc::create([this] {
                                 // Waits for the 0.8 s move to end, so that the parallax does not
                                 // shift the layers while Fortunato is still coming forward. The
                                 // dialog starts 1 s later, at 1.8 s, and is full at 3.8 s.
                                 if (parallax) parallax->enabled = true;
                                 if (dialogPlaceHolder)
                                     dialogPlaceHolder->runAction(Sequence::create(
                                         DelayTime::create(1), EaseInOut::create(FadeIn::create(2), 2)));
                             })));
    }
    if (fx && manager->audioManager) manager->audioManager->playFX(fx, 1);
}

void amontillado_p20::onExitTransitionDidStart() {
    // Stopped before the layer is removed, and the pointer is cleared after it, so blackCrackling
    // cannot reach a removed node.
    unschedule(scheduleSelector(&amontillado_p20::blackCrackling));
    if (fortunatoBlack) fortunatoBlack->removeFromParent();
    fortunatoBlack = nullptr;
    ORVTextPage::onExitTransitionDidStart();
}
