/*
 * Runs a chain in which each link starts the next. Montresor's arrival sets canAnimate, a touch
 * then runs animate, the stone's wobble ends in playFinalClip, the clip's end calls fadeToBlack,
 * and that sequence ends in leave, which turns the page. Sounds, dialog and music run beside the
 * chain on their own delays and do not hold it up. Positions, scales and the timeline file differ
 * between iPad and other devices.
 */
#include "Book/amontillado/amontillado_p23.h"

#include "Book/amontillado/View_amontillado_P23_montresor.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "Utils/ORVParallax2.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Director.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void amontillado_p23::registerReaders() {
    ORVReaders::add<ORVParallax2, View_amontillado_P23_montresor>();
}

void amontillado_p23::onEnter() {
    ORVTextPage::onEnter();
    const bool ipad = manager->isIpad();
    const Size visible = Director::getInstance()->getVisibleSize();
    pageHolder = find("pageHolder");

    // Taken out and put in in one step: the removed sprite lives on until the frame's end.
    Node* textPlaceHolder = find("pageHolder/textPlaceHolder");
    if (text && textPlaceHolder) {
        text->removeFromParent();
        textPlaceHolder->addChild(text);
        // Off the iPad the text's lower left corner is put on the placeholder's origin; on the
        // iPad it keeps its own anchor and position, now counted from the placeholder.
        if (!ipad) {
            text->setAnchorPoint(Vec2(0, 0));
            text->setPosition(Vec2(0, 0));
        }
    }

    blackSolid = find("pageHolder/blackSolid");
    dialogPlaceHolder = find("pageHolder/dialogPlaceHolder");
    if (dialogPlaceHolder) loadDialogWithIndex(1, dialogPlaceHolder, false);

    if (Node* montresor = find("pageHolder/montresor")) {
        const Vec2 target = ipad ? Vec2(1011, 1000) : Vec2(444, 520);
        // Touches are accepted from 1.2 + 1 = 2.2 s after entering, when this sequence reaches its
        // callback.
        montresor->runAction(Sequence::create(
            DelayTime::create(1.2f), Spawn::create(MoveTo::create(1, target), RotateTo::create(1, 0)),
            CallFunc::create([this] { canAnimate = true; })));
    }

    timeline =
        SceneLoader::createTimeline(ipad ? "ORV/escenas/ipad/amontillado/amontillado_p23_ipad.csb"
                                         : "ORV/escenas/iphone/amontillado/amontillado_p32_iphone.csb");
    // Keeps the timeline alive until playFinalClip needs it, which waits for a touch; onExit gives
    // the reference back.
    if (timeline) timeline->retain();

    auto* parallax = find<ORVParallax2>("pageHolder/parallaxContainer");
    if (parallax) {
        if (!ipad) {
            parallax->setAnchorPoint(Vec2(0.5f, 0.5f));
            parallax->setPosition(Vec2(visible.width / 2, visible.height / 2));
        }
        parallax->initWithRatios({{1, 1}}, 20, -20, 20, -20, true, false, 0.1f, 0.5f, true);
    }

    runAction(Sequence::create(DelayTime::create(1), CallFunc::create([this] {
                                   if (manager->audioManager)
                                       manager->audioManager->loadAndPlayFX(
                                           "fx_amontillado_p23_aparicionMontresor", false, 1, "");
                               })));
    // The page never stops the breathing: the next page's set-up stops every effect.
    if (manager->audioManager)
        manager->audioManager->loadAndPlayFX("fx_amontillado_p23_respiracion-bucle", true, 1, "");

    // The lamp's name is looked up from the parallax's inner node, so the lighting is skipped
    // without it.
    if (parallax && parallax->parallaxNode)
        ORVLighting::centredLamp({"catacombs"}, 400, {0.07f, 0.12f, 0.8f, 1.1f})
            .apply(parallax->parallaxNode, this, lookup);
}

void amontillado_p23::onExit() {
    ORVTextPage::onExit();
    if (timeline) timeline->release();
    timeline = nullptr;
}

bool amontillado_p23::onTouchBegan(Touch*, Event*) {
    // Anywhere, once Montresor has arrived; earlier touches are not remembered.
    if (canAnimate) {
        // Cleared first, as the final clip and the page turn must be started once only.
        canAnimate = false;
        animate();
    }
    return true;
}

void amontillado_p23::animate() {
    const bool ipad = manager->isIpad();
    if (manager->audioManager) manager->audioManager->fadeOutMusicWithDurationAndChangeMusicTo(4, "track", 0);

    if (Node* stone = find("pageHolder/lightStone")) {
        const Vec2 target = ipad ? Vec2(757.6f, 985.2f) : Vec2(311.35f, 501.7f);
        const float scale = ipad ? 1.0f : 0.56f;
        // The three turns take 0.5 + 0.8 + 1.4 = 2.7 s; easing changes their pace, not their
        // total, so the final clip starts about 2.7 s after the touch. The whole ending hangs on
        // this callback, and so on the stone.
        auto* wobble =
            Sequence::create(RotateTo::create(0.5f, -2), RotateTo::create(0.8f, 3), RotateTo::create(1.4f, 0),
                             CallFunc::create([this] { playFinalClip(); }));
        // Moving and then scaling takes 1.8 + 1 = 2.8 s, beside the wobble.
        stone->runAction(
            Spawn::create(Sequence::create(MoveTo::create(1.8f, target), ScaleTo::create(1, scale)),
                          EaseInOut::create(wobble, 2)));
        // The stone's first child fades out once the stone has reached its place at 1.8 s.
        if (!stone->getChildren().empty())
            stone->getChildren().front()->runAction(
                Sequence::create(DelayTime::create(1.8f), FadeOut::create(1)));
    }
    if (dialogPlaceHolder)
        dialogPlaceHolder->runAction(
            Sequence::create(DelayTime::create(0.3f), EaseInOut::create(FadeIn::create(2), 2)));

    auto play = [this](const char* name) {
        return CallFunc::create([this, name] {
            if (manager->audioManager) manager->audioManager->loadAndPlayFX(name, false, 1, "");
        });
    };
    // The delays add up, so the sounds come 1 s, 2 s and 6 s after the touch.
    runAction(Sequence::create(DelayTime::create(1), play("fx_amontillado_p23_emparedado"),
                               DelayTime::create(1), play("fx_amontillado_p23_cemento"), DelayTime::create(4),
                               play("fx_amontillado_p23_respiracionygrito")));
}

void amontillado_p23::playFinalClip() {
    // Without a timeline the chain stops here: no fade to black and no automatic page turn follow.
    if (!timeline) return;
    runAction(timeline);
    timeline->play("animation", false);
    // The page is held weakly, because the reader may leave before the clip ends.
    timeline->setClipEndCallback("animation", [self = WeakPtr<amontillado_p23>(this)] {
        if (amontillado_p23* page = self.get()) page->fadeToBlack();
    });
}

void amontillado_p23::fadeToBlack() {
    auto* leaving = CallFunc::create([this] { leave(); });
    // Both branches reach leave after the same time: 5 s of fading plus 11 s of black, or a plain
    // 16 s without the black layer.
    if (blackSolid)
        blackSolid->runAction(
            Sequence::create(EaseInOut::create(FadeIn::create(5), 2), DelayTime::create(11), leaving));
    else
        runAction(Sequence::create(DelayTime::create(16), leaving));
}

void amontillado_p23::leave() {
    // The sequence runs on while the page's outgoing transition plays: by then another page
    // is the running one, and a fade flag or a turn asked for now would be that page's.
    if (manager->currentPageNode != this) return;
    // Set before the turn is asked for, so that this turn is the one that uses the fade.
    manager->setFadeTransition(true);
    ORVPage::turnForwardPage();
}
