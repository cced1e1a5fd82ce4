/*
 * Stages a scare: a shaking face, text and dialog under a flickering dark layer, then a burst of
 * timed effects at the first touch. init loads the dialog's clip; onEnter finds the nodes, sets up
 * the parallax, moves the text into its placeholder and starts the shaking and the flicker.
 * onTouchBegan starts the clips, sound, vibration and text fade, once. Leaving stops the flicker
 * first and drops both clips at the end.
 */
#include "Book/valdemar/valdemar_p24.h"

#include "Book/valdemar/View_valdemar_P24_eyes.h"
#include "Book/valdemar/View_valdemar_P24_mouth.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Utils/FShake.h"
#include "Utils/ORVParallax2.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/base/Random.h"
#include "stage/core/Device.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

namespace {
// Builds a new action at each call, so the text, the dialog and the face each run their own.
Action* shakeForever() {
    return RepeatForever::create(FShake::actionWithDuration(1, 1));
}
} // namespace

void valdemar_p24::registerReaders() {
    ORVReaders::add<ORVParallax2, View_valdemar_P24_mouth, View_valdemar_P24_eyes>();
}

bool valdemar_p24::init() {
    if (!ORVStoryPage::init()) return false;
    // Made once with the page object, while the page's own clip is made on entry.
    dialogTimeline =
        SceneLoader::createTimeline("ORV/assets/ipad/valdemar/p24/prefabs/View_valdemar_P24_dialog.csb");
    return true;
}

void valdemar_p24::onEnter() {
    ORVTextPage::onEnter();
    // The text goes into its placeholder below, in the same step, so it is not let go.
    if (text) text->removeFromParent();

    auto* container = find<ORVParallax2>("parallaxContainer");
    Node* face = nullptr;
    if (container) {
        // Before the container takes its children over.
        textPlaceHolder = find(container, "textPlaceHolder");
        dialogPlaceHolder = find(container, "dialogPlaceHolder");
        blackSolid = find(container, "blackSolid");
        face0 = find(container, "face0");
        face = find(container, "facePH/face");
    }
    // No device check here: the iPad's file serves on the phone too.
    timeline = SceneLoader::createTimeline("ORV/escenas/ipad/valdemar/valdemar_p24_ipad.csb");
    if (container) {
        const std::vector<Vec2> ratios = {{5, 5}, {5, 5}, {5, 5},        {5, 5},
                                          {0, 0}, {0, 0}, {0.8f, -0.5f}, {2, 3}};
        container->initWithRatios(ratios, 60, -60, 40, -12, true, false, 0.07f, 0.15f, true);
        container->setMultiplierXDevice(20);
        container->setMultiplierYDevice(20);
    }
    if (ORVAudioManager* audio = manager->audioManager) {
        audio->loadAndPlayFX("fx_valdemar_p24_lengua", true, 1, "");
        fxScare = audio->loadFX("fx_valdemar_p24_susto", false, "");
    }
    // One interval for the whole visit.
    const float interval = 0.08f + static_cast<float>(Random::unit()) * 0.07f;
    // The interval lies between 0.08 s and 0.15 s: a random 0.5 gives 0.115 s.
    schedule(scheduleSelector(&valdemar_p24::blackCrackling), interval, Node::REPEAT_FOREVER, 0);

    if (dialogPlaceHolder) {
        // The same dialog in both.
        if (Node* main = find(dialogPlaceHolder, "main")) loadDialogWithIndex(1, main, false);
        if (Node* second = find(dialogPlaceHolder, "second")) loadDialogWithIndex(1, second, false);
    }
    if (text) {
        // It keeps its place, the visible centre, now in the placeholder.
        if (textPlaceHolder)
            textPlaceHolder->addChild(text);
        else
            addChild(text);
        text->runAction(shakeForever());
    }
    // Only the placeholder's first child shakes; the empty check must come first, as front() on an
    // empty list is undefined.
    if (dialogPlaceHolder && !dialogPlaceHolder->getChildren().empty())
        dialogPlaceHolder->getChildren().front()->runAction(shakeForever());
    if (face) face->runAction(shakeForever());
}

void valdemar_p24::blackCrackling(float) {
    // From 10 up to 50 out of 255, so the layer stays faint: a random 0.5 gives 30.
    if (blackSolid) blackSolid->setOpacity(static_cast<uint8_t>(10 + Random::unit() * 40));
}

bool valdemar_p24::onTouchBegan(Touch*, Event*) {
    if (!canAnimate) return true;
    // From this touch the page's clip and the scare sound start at once, the vibration comes at
    // 0.4 s, the dialog's clip at 1 s, and the text fades in from 4 s to 8 s.
    canAnimate = false;
    if (timeline) {
        runAction(timeline.get());
        timeline->play("animation", false);
    }
    if (dialogPlaceHolder) {
        auto* playDialog = CallFunc::create([this] {
            // Checked when the wait is over, not when the touch comes, because onExit clears the
            // pointer.
            if (!dialogTimeline) return;
            runAction(dialogTimeline.get());
            dialogTimeline->play("animation", false);
        });
        // The wait belongs to the placeholder, but the clip runs on the page, whose runAction the
        // callback uses.
        dialogPlaceHolder->runAction(Sequence::create(DelayTime::create(1), playDialog));
    }
    // The fade is on the placeholder and the shake on the text inside it, so neither action
    // disturbs the other.
    if (textPlaceHolder)
        textPlaceHolder->runAction(
            Sequence::create(DelayTime::create(4), EaseInOut::create(FadeIn::create(4), 2)));
    runAction(Sequence::create(DelayTime::create(0.4f), CallFunc::create([] { Device::vibrate(0.5f); })));
    if (manager->audioManager && fxScare) manager->audioManager->playFX(fxScare, 1);
    return true;
}

void valdemar_p24::onExitTransitionDidStart() {
    if (face0) face0->setOpacity(0);
    // Stopped before the layer it works on is removed.
    unschedule(scheduleSelector(&valdemar_p24::blackCrackling));
    if (blackSolid) {
        blackSolid->removeFromParent();
        // Removal may free the node, so the pointer is cleared with it; blackCrackling tests it
        // before use.
        blackSolid = nullptr;
    }
    ORVTextPage::onExitTransitionDidStart();
}

void valdemar_p24::onExit() {
    ORVTextPage::onExit();
    // Both clips are let go only after the base class has finished its own exit.
    timeline = nullptr;
    dialogTimeline = nullptr;
}
