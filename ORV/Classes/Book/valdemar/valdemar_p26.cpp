/*
 * Drives a page through four states held in firstTap, canScare and canLeave. onEnter builds the
 * layers, loads clips and sounds, and ends by giving the holder to the camera. The first tap runs
 * startSequence, whose clip, on ending, arms the page: from then on a touch, turn or menu press
 * lands in scare(). The scare's own clip leads to leave(), which waits, opens the way out and
 * turns the page. Both clip-end callbacks reach the page through weak pointers.
 */
#include "Book/valdemar/valdemar_p26.h"

#include "Book/valdemar/View_valdemar_P26_bg.h"
#include "Book/valdemar/View_valdemar_P26_doctor.h"
#include "Book/valdemar/View_valdemar_P26_mocus.h"
#include "Book/valdemar/View_valdemar_P26_pomp.h"
#include "Book/valdemar/View_valdemar_P26_skeleton.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Utils/ORVHandCam.h"
#include "Utils/mstd.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/base/Random.h"
#include "stage/core/Device.h"
#include "stage/core/Director.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void valdemar_p26::registerReaders() {
    ORVReaders::add<View_valdemar_P26_mocus, View_valdemar_P26_pomp, View_valdemar_P26_bg,
                    View_valdemar_P26_skeleton, View_valdemar_P26_doctor>();
}

void valdemar_p26::onEnter() {
    ORVTextPage::onEnter();
    pageHolder = find("pageHolder");
    // Without the holder the clips stay null, so the page never arms and can be left as usual.
    if (!pageHolder) return;
    const Size visible = Director::getInstance()->getVisibleSize();

    // Two sharp copies of the page text, each centred on its holder.
    textPlaceHolder = find(pageHolder, "textPlaceHolder");
    if (textPlaceHolder && text) textPlaceHolder->addChild(Sprite::createWithTexture(text->getTexture()));
    newTextPlaceHolder = find(pageHolder, "newTextPlaceHolder");
    if (newTextPlaceHolder && text)
        newTextPlaceHolder->addChild(Sprite::createWithTexture(text->getTexture()));

    // The blurred text takes the page text's place.
    textBlurPlaceHolder = find(pageHolder, "textBlurPlaceHolder");
    if (textBlurPlaceHolder) {
        // On a phone the holder sits at what the visible height lacks of 1136: a height of 960
        // gives y 176, a height of 1136 gives 0.
        if (!manager->isIpad()) textBlurPlaceHolder->setPositionY(1136 - visible.height);
        const ORVBookModel* model = manager->model;
        renderText(textBlurPlaceHolder, Vec2(visible.width / 2, visible.height / 2),
                   "text_valdemar_blur_" + model->getDevice() + "_p" +
                       mstd::to_string(model->getCurrentPage()),
                   255);
    }

    skeleton = find<View_valdemar_P26_skeleton>(pageHolder, "skeleton");
    // Needs pageHolder already set, since it looks up finalScare there too.
    loadTimelines();

    if (auto* fog = find<ParticleSystem>(pageHolder, "fog")) {
        fog->setLife(90);
        fog->setLifeVar(10);
        fog->setEmissionRate(3);
        fog->setSpeed(50);
        const Color4F end = fog->getEndColor();
        fog->setEndColor(Color4F(0.1f, end.g / 2, end.b / 2, 0));
        const Color4F start = fog->getStartColor();
        fog->setStartColor(Color4F(0.1f, start.g / 2, start.b / 2, 0));
        // Runs 800 steps of 0.1 s, that is 80 s of fog, before the page is first drawn. At 3
        // particles a second, with lives of 80 to 100 s, a fog started at entry would take over a
        // minute to fill.
        for (int i = 0; i < 800; ++i)
            fog->update(0.1f);
    }

    if (ORVAudioManager* audio = manager->audioManager) {
        audio->loadAndPlayFX("fx_valdemar_p26_viscosidad", true, 1, "");
        fxScare = audio->loadFX("fx_valdemar_p26_susto", false, "");
        fxEnd = audio->loadFX("fx_valdemar_p26_fin", false, "");
    }

    // Takes every layer over; the members keep pointing at them.
    if (ORVHandCam* cam = ORVHandCam::create(pageHolder)) cam->startMovement();
}

void valdemar_p26::loadTimelines() {
    timeline = SceneLoader::createTimeline(manager->isIpad()
                                               ? "ORV/escenas/ipad/valdemar/valdemar_p26_ipad.csb"
                                               : "ORV/escenas/iphone/valdemar/valdemar_p43_iphone.csb");
    scareTimeline =
        SceneLoader::createTimeline("ORV/assets/ipad/valdemar/p26/prefabs/View_valdemar_P26_scare.csb");
    finalScare = find(pageHolder, "finalScare");
}

void valdemar_p26::onExit() {
    ORVTextPage::onExit();
    timeline = nullptr;
    scareTimeline = nullptr;
}

bool valdemar_p26::onTouchBegan(Touch*, Event*) {
    // The first tap cannot also scare: canScare turns true only when the clip started here ends.
    if (firstTap) {
        firstTap = false;
        startSequence();
    }
    if (canScare) scare();
    return true;
}

void valdemar_p26::startSequence() {
    // Without its clip the page never arms: it turns like any other.
    if (timeline) {
        runAction(timeline.get());
        timeline->play("animation", false);
        // The page holds the clip and the clip holds this callback, so a strong pointer here would
        // make a cycle and keep the page alive.
        timeline->setClipEndCallback("animation", [self = WeakPtr<valdemar_p26>(this)] {
            if (valdemar_p26* page = self.get()) {
                // The two flags change together. With canLeave still true a turn would slip past
                // the scare; with canLeave false and canScare false turns and the menu would do
                // nothing.
                page->canScare = true;
                page->canLeave = false;
            }
        });
    }
    const bool ipad = manager->isIpad();
    // This copy goes to opacity 200 in 1.5 s, holds for 0.3 s and vanishes at 1.8 s, as a fade of
    // 0 s is a cut.
    if (textPlaceHolder)
        textPlaceHolder->runAction(Sequence::create(EaseInOut::create(FadeTo::create(1.5f, 200), 2),
                                                    DelayTime::create(0.3f), FadeOut::create(0)));
    if (textBlurPlaceHolder) textBlurPlaceHolder->runAction(EaseInOut::create(FadeOut::create(2), 2));
    if (newTextPlaceHolder)
        newTextPlaceHolder->runAction(Sequence::create(DelayTime::create(3), FadeTo::create(0, 200)));
    if (skeleton) skeleton->animate();
    // ScaleTo ends at an absolute scale, whatever the holder starts from, hence a target for each
    // device's scene.
    if (pageHolder) pageHolder->runAction(EaseInOut::create(ScaleTo::create(15, ipad ? 1.2f : 0.67f), 2));
    if (newTextPlaceHolder) {
        auto* startCrackling = CallFunc::create([this] {
            // The interval is drawn once, when this runs, and then kept: a draw of 0.5 gives 0.115
            // s between ticks. Only the opacity is drawn anew at each tick.
            const float interval = 0.08f + static_cast<float>(Random::unit()) * 0.07f;
            schedule(scheduleSelector(&valdemar_p26::crackling), interval, Node::REPEAT_FOREVER, 0);
        });
        const Vec2 sink = ipad ? Vec2(0, -200) : Vec2(-20, -200);
        // Crackling starts at 1.5 s and the sinking at 1.5 + 3.5 = 5 s; with 14 s of movement the
        // text comes to rest at 19 s.
        newTextPlaceHolder->runAction(Sequence::create(DelayTime::create(1.5f), startCrackling,
                                                       DelayTime::create(3.5f),
                                                       EaseInOut::create(MoveBy::create(14, sink), 2)));
    }
    if (ORVAudioManager* audio = manager->audioManager) {
        if (fxEnd) audio->playFX(fxEnd, 1);
        audio->fadeOutMusicWithDurationAndChangeMusicTo(3, "track", 0);
    }
}

void valdemar_p26::crackling(float) {
    // A draw of 0.5 gives 205. The top of the range is 230, so the cast to uint8_t cannot
    // overflow.
    if (newTextPlaceHolder) newTextPlaceHolder->setOpacity(static_cast<uint8_t>(180 + Random::unit() * 50));
}

void valdemar_p26::scare() {
    // Turns and menu presses come here without looking at canScare, so this check is what keeps
    // the scare to one run.
    if (!canScare) return;
    canScare = false;
    if (finalScare) finalScare->setOpacity(255);
    if (scareTimeline) {
        runAction(scareTimeline.get());
        scareTimeline->play("animation", false);
        scareTimeline->setClipEndCallback("animation", [self = WeakPtr<valdemar_p26>(this)] {
            if (valdemar_p26* page = self.get()) page->leave();
        });
    } else {
        // Without its clip the scare still ends: the reader is never left on a page that refuses
        // every way off it.
        leave();
    }
    if (manager->audioManager && fxScare) manager->audioManager->playFX(fxScare, 1);
    Device::vibrate(0.5f);
}

void valdemar_p26::leave() {
    auto* turn = CallFunc::create([this] {
        manager->setFadeTransition(true);
        // Should the manager refuse this turn, the reader's own next turn or menu press works.
        canLeave = true;
        ORVPage::turnForwardPage();
    });
    // During this wait both canScare and canLeave are false: a turn or menu press reaches scare(),
    // which returns at once.
    runAction(Sequence::create(DelayTime::create(LEAVE_DELAY), turn));
}

// This and the two turns below share one rule: with canLeave set the request goes on to ORVPage,
// otherwise it is spent on scare(). While the first clip plays canLeave is still true, so the
// reader can leave early.
void valdemar_p26::showMenu() {
    if (canLeave)
        ORVPage::showMenu();
    else
        scare();
}

void valdemar_p26::turnForwardPage() {
    if (canLeave)
        ORVPage::turnForwardPage();
    else
        scare();
}

void valdemar_p26::turnBackPage() {
    if (canLeave)
        ORVPage::turnBackPage();
    else
        scare();
}
