// Amontillado pages 1 to 14 and their views, through the page manager and the demo book's scenes.

#include "AmontilladoStory.h"
#include "Book/amontillado/AmontilladoReactions.h"
#include "Book/amontillado/View_amontillado_P11_foot.h"
#include "Book/amontillado/View_amontillado_P4_fireworks.h"
#include "Book/amontillado/View_amontillado_P4_fortunato.h"
#include "Book/amontillado/View_amontillado_P5_fortunato.h"
#include "Book/amontillado/View_amontillado_P5_montresor.h"
#include "Book/amontillado/View_amontillado_P9_fortunato.h"
#include "Book/amontillado/amontillado_p1.h"
#include "Book/amontillado/amontillado_p11.h"
#include "Book/amontillado/amontillado_p12.h"
#include "Book/amontillado/amontillado_p14.h"
#include "Book/amontillado/amontillado_p3.h"
#include "Book/amontillado/amontillado_p4.h"
#include "Book/amontillado/amontillado_p5.h"
#include "Book/amontillado/amontillado_p7.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Utils/ORVParallax2.h"
#include "fmod/Channel.h"
#include "skeleton/Bone.h"
#include "stage/base/Random.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Sprite.h"
#include "stage/transitions/TransitionScene.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

using orvtest::durationOf;
using orvtest::playing;
using orvtest::Story;
using stage::Vec2;

namespace {
// The world point at the middle of a view's skeleton box.
Vec2 onSpine(const stage::Node* view, const skeleton::SkeletonAnimation* spine) {
    // The middle of the box goes through the view's converter, so the box is read in the view's
    // own coordinates. `spine` is used without a check and must not be null.
    const stage::Rect box = spine->getBoundingBox();
    return view->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
}
// A node's position is given in its parent's space, so the parent does the conversion and the node
// must have one. The result is the node's position point, not the middle of its box.
Vec2 world(const stage::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}
// Starts at -1 so that a call which writes nothing cannot pass for the silence of 0 that the tests
// expect.
float volumeOf(FMOD::Channel* channel) {
    float volume = -1;
    channel->getVolume(&volume);
    return volume;
}
} // namespace

TEST(AmontilladoP1, ThePhoneTextStandsOnTheBottomEdgeCentred) {
    Story story("iphone");
    auto* page = story.show<amontillado_p1>("amontillado", 1);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->text, nullptr);
    const stage::Rect box = page->text->getBoundingBox();
    EXPECT_NEAR(box.getMinY(), 0, 0.01);
    EXPECT_NEAR(box.getMidX(), story.visible().width / 2, 0.01);
}

TEST(AmontilladoP4Fireworks, PropertiesReadAsWholeSecondsNeverNegative) {
    // Reading stops at the first character that is no digit, so "12x3" gives 12 and not 123. A
    // leading space or plus sign is accepted, a negative number becomes 0, and one too large for
    // an int is held at INT_MAX.
    const std::pair<const char*, int> cases[] = {{"", 0},   {"abc", 0},   {"0", 0},
                                                 {"3s", 3}, {"-2", 0},    {" 7", 7},
                                                 {"+4", 4}, {"12x3", 12}, {"99999999999", INT_MAX}};
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(View_amontillado_P4_fireworks::wholeSeconds(text), seconds) << '"' << text << '"';
}

TEST(AmontilladoP4, RocketsFlyOncePerVisitAndTheFiguresStepAsideOnlyAfterThePan) {
    Story story;
    auto* page = story.show<amontillado_p4>("amontillado", 4);
    ASSERT_NE(page, nullptr);
    auto* rocket = story.node<View_amontillado_P4_fireworks>("background/rocket1");
    ASSERT_NE(rocket, nullptr);
    ASSERT_TRUE(rocket->trail && rocket->boom);
    // With no delay this rocket starts as the page opens, so the waits below can be counted from
    // there.
    ASSERT_EQ(rocket->startDelay, 0);
    const float flight = static_cast<float>(rocket->flightTime);
    // A flight of 0 would make the first wait below, flight - 0.5, negative.
    ASSERT_GT(flight, 0);
    auto* boy = story.node("background/characters/boy");
    auto* girl = story.node("background/characters/girl");
    auto* fortunato = story.node("background/characters/fortunatoSpine");
    ASSERT_TRUE(boy && girl && fortunato);
    // The figures move by fixed distances, so their places are kept now and the later checks are
    // made relative to them.
    const float boyX = boy->getPositionX(), girlX = girl->getPositionX(),
                fortunatoX = fortunato->getPositionX();
    // Opened without a transition: the pan and the rockets start at once; the text waits.
    ASSERT_NE(page->text, nullptr);
    EXPECT_EQ(page->text->getOpacity(), 0);

    // Taps during the flight and the pan neither touch the rockets nor are remembered.
    story.seconds(flight - 0.5);
    story.tap(Vec2(768, 1000));
    story.seconds(0.5);
    EXPECT_NEAR(rocket->trail->getPositionX(), 0, 0.01);
    EXPECT_NEAR(rocket->trail->getPositionY(), 0, 0.01);
    // The trail has arrived, but the burst waits for PAUSE_BEFORE_BURST. The extra 0.05 s in the
    // next wait puts the second check just past that pause.
    EXPECT_FALSE(rocket->boom->isActive());
    story.seconds(View_amontillado_P4_fireworks::PAUSE_BEFORE_BURST + 0.05);
    EXPECT_TRUE(rocket->boom->isActive());
    EXPECT_EQ(story.plays("fx_amontillado_p4_fuegos_artificiales"), 1);
    story.seconds(View_amontillado_P4_fireworks::BOOM_GROWTH_SECONDS);
    EXPECT_FLOAT_EQ(rocket->boom->getScale(), 1);
    // Until the pan's end, 8.5 s in.
    for (int i = 0; i < 4; ++i) {
        story.tap(Vec2(768, 1000));
        // Read straight after the tap and before the second's wait, so the last check comes one
        // second before the loop ends.
        EXPECT_FALSE(page->tapEnabled) << i;
        story.seconds(1);
    }
    EXPECT_FLOAT_EQ(boy->getPositionX(), boyX);
    EXPECT_EQ(story.plays("fx_amontillado_p4_saludo"), 0);

    // The pan has ended (3.5 + 5 s): the text fades in and the first tap moves the three once.
    story.seconds(0.4);
    ASSERT_TRUE(page->tapEnabled);
    story.seconds(amontillado_p4::TEXT_FADE_SECONDS);
    EXPECT_EQ(page->text->getOpacity(), 255);
    story.tap(Vec2(768, 1000));
    story.seconds(amontillado_p4::STEP_ASIDE_SECONDS);
    // Sent once the first move has finished, then given the same time again. Were it accepted, the
    // boy would end 760 to the left instead of 380 and the greeting would sound twice.
    story.tap(Vec2(768, 1000));
    story.seconds(amontillado_p4::STEP_ASIDE_SECONDS);
    EXPECT_NEAR(boy->getPositionX(), boyX - 380, 0.01);
    EXPECT_NEAR(girl->getPositionX(), girlX + 400, 0.01);
    EXPECT_NEAR(fortunato->getPositionX(), fortunatoX - 150, 0.01);
    EXPECT_EQ(boy->getChildren().front()->getOpacity(), 255);
    EXPECT_EQ(girl->getChildren().front()->getOpacity(), 255);
    EXPECT_EQ(story.plays("fx_amontillado_p4_saludo"), 1);
    // Three rockets, each once.
    EXPECT_EQ(story.plays("fx_amontillado_p4_fuegos_artificiales"), 3);
}

TEST(AmontilladoP5, EachAcceptedTapFadesInTheNextOfFiveDialogs) {
    Story story;
    auto* page = story.show<amontillado_p5>("amontillado", 5);
    ASSERT_NE(page, nullptr);
    auto* fortunato = page->fortunatoView;
    auto* montresor = page->montresorView;
    ASSERT_TRUE(fortunato && montresor && fortunato->spine && montresor->spine && page->dialogs);
    ASSERT_NE(fortunato->bubbles, nullptr);
    const auto& dialogs = page->dialogs->getChildren();
    ASSERT_EQ(dialogs.size(), 5u);
    // Counts only dialogs at full opacity. One that is still fading in does not count, which is
    // why DIALOG_FADE_SECONDS has to pass before each count.
    auto shown = [&] {
        int n = 0;
        for (auto* d : dialogs)
            n += d->getOpacity() == 255;
        return n;
    };
    // Both points are worked out once, before any animation is started by a tap, and used for
    // every later touch. They do not follow the figures as their poses change.
    const Vec2 onFortunato = onSpine(fortunato, fortunato->spine);
    const Vec2 onMontresor = onSpine(montresor, montresor->spine);

    story.tap(onFortunato);
    // The bubbles run only while "tap" plays, so their rate shows that the first tap was taken.
    // The second tap must leave no trace: one sound and one dialog are counted further down.
    EXPECT_EQ(fortunato->bubbles->getEmissionRate(), View_amontillado_P5_fortunato::BUBBLES_PER_SECOND);
    story.tap(onFortunato); // busy
    // Re-armed when "tap" hands over to the idle, its mix before its end; the bubbles stop then.
    const float rearm = durationOf(fortunato->spine, "tap") - AmontilladoReactions::MIX_SECONDS;
    // The moment of re-arming is closed in from both sides: 0.2 s before it he is still busy, and
    // 0.1 s after it he is free and the bubbles have stopped.
    story.seconds(rearm - 0.2);
    EXPECT_FALSE(fortunato->canAnimate);
    EXPECT_GT(fortunato->bubbles->getEmissionRate(), 0);
    story.seconds(0.3);
    EXPECT_TRUE(fortunato->canAnimate);
    EXPECT_EQ(fortunato->bubbles->getEmissionRate(), 0);
    story.seconds(amontillado_p5::DIALOG_FADE_SECONDS);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(dialogs[0]->getOpacity(), 255);
    EXPECT_EQ(story.plays("fx_amontillado_p5_borracho"), 1);

    // Both tapped in one frame: two dialogs fade in together.
    story.run.h.touchDown(1, onFortunato);
    // Two touch ids are down at the same time, so each figure must take its own finger. Both are
    // free at this point, and the count goes from one dialog to three.
    story.run.h.touchDown(2, onMontresor);
    story.frames();
    story.run.h.touchUp(1, onFortunato);
    story.run.h.touchUp(2, onMontresor);
    story.seconds(amontillado_p5::DIALOG_FADE_SECONDS);
    EXPECT_EQ(shown(), 3);

    // Two more, then a sixth accepted tap changes no dialog.
    for (int round = 0; round < 3; ++round) {
        // The pause lets a figure become free again. Rounds 0 and 2 go to Montresor and round 1 to
        // Fortunato, so the three taps bring the accepted ones to 3 + 3 = 6, one more than there
        // are dialogs.
        story.seconds(1.5);
        story.tap(round % 2 ? onFortunato : onMontresor);
    }
    story.seconds(1.5);
    EXPECT_EQ(shown(), 5);
    // The counter stops at the limit as well; it does not go on to 6 with the extra tap.
    EXPECT_EQ(page->dialogCount, amontillado_p5::MAX_DIALOGS);
}

TEST(AmontilladoP5, ThePhoneShowsNoPageText) {
    Story story("iphone");
    // On the phone this page class is shown as page 6, where the tests with the default device use
    // page 5.
    auto* page = story.show<amontillado_p5>("amontillado", 6);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text, nullptr);
    ASSERT_NE(page->fortunatoView, nullptr);
    EXPECT_EQ(page->dialogs->getChildren().size(), 5u);
}

TEST(AmontilladoP5, TheWineAndP9sFlameStayOnTheBoneEveryFrame) {
    Story story;
    auto* page = story.show<amontillado_p5>("amontillado", 5);
    ASSERT_NE(page, nullptr);
    auto* fortunato = page->fortunatoView;
    ASSERT_TRUE(fortunato && fortunato->wine && fortunato->refBone);
    story.tap(onSpine(fortunato, fortunato->spine));
    for (int i = 0; i < 120; ++i) { // through "tap" and both mixes
        story.frames();
        // Compared after every single frame, so a wine effect that lagged one frame behind the
        // moving bone would fail.
        ASSERT_FLOAT_EQ(fortunato->wine->getPositionX(), fortunato->refBone->getWorldX()) << i;
        // The wine hangs a fixed 120 units below the bone: with the bone at y 300 it stands at
        // 180.
        ASSERT_FLOAT_EQ(fortunato->wine->getPositionY(), fortunato->refBone->getWorldY() - 120) << i;
    }

    Story p9;
    ASSERT_NE(p9.show<stage::Node>("amontillado", 9), nullptr);
    auto* coughing = p9.node<View_amontillado_P9_fortunato>("pageHolder/fortunato");
    ASSERT_TRUE(coughing && coughing->fire && coughing->refBone && coughing->spine);
    const Vec2 on = onSpine(coughing, coughing->spine);
    p9.tap(on);
    p9.tap(on); // busy
    // The extremes start outside any real position, so the first frame sets both. Their distance
    // is checked at the end because a flame matching a bone that never moves would pass the loop
    // without proving anything.
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 90; ++i) {
        p9.frames();
        ASSERT_FLOAT_EQ(coughing->fire->getPositionX(), coughing->refBone->getWorldX()) << i;
        ASSERT_FLOAT_EQ(coughing->fire->getPositionY(), coughing->refBone->getWorldY()) << i;
        lowest = std::min(lowest, coughing->fire->getPositionY());
        highest = std::max(highest, coughing->fire->getPositionY());
    }
    EXPECT_GT(highest - lowest, 10) << "the cough moves the torch";
    EXPECT_EQ(p9.plays("fx_amontillado_p9_tos"), 1);
    ASSERT_NE(coughing->timeline, nullptr);
    EXPECT_TRUE(coughing->timeline->isPlaying());
    // After the 90 frames of the loop, one more second is enough for him to be free again, so the
    // next tap must be the second one to sound.
    p9.seconds(1);
    EXPECT_TRUE(coughing->canAnimate);
    p9.tap(on);
    EXPECT_EQ(p9.plays("fx_amontillado_p9_tos"), 2);
}

TEST(AmontilladoP3, TheGlassFollowsADragThatStartsOnItWithinItsBounds) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<amontillado_p3>("amontillado", 3);
        story.run.manager()->setCanSwipe(false); // long drags here move the glass, not the page
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->glass && page->redTable2 && page->stencil && page->visionChannel);
        const float startX = page->glass->getPositionX();
        const Vec2 glass = world(page->glass);
        EXPECT_EQ(volumeOf(page->visionChannel), 0);

        // Begun outside the glass: nothing moves.
        story.run.h.drag(glass + Vec2(-300, 400), glass + Vec2(0, 400));
        EXPECT_FLOAT_EQ(page->glass->getPositionX(), startX);

        // Far to the right, then far to the left: held at the bounds, the window along.
        story.run.h.drag(glass, glass + Vec2(3000, 0), 20);
        EXPECT_FLOAT_EQ(page->glass->getPositionX(), page->maxGlassX);
        EXPECT_FLOAT_EQ(page->stencil->getPositionX(), page->maxGlassX);
        // Put back by hand because the next drag starts from the point recorded at the beginning.
        // With the glass still at its right bound, that touch would begin beside it and be
        // ignored.
        page->glass->setPositionX(startX);
        story.run.h.drag(glass, glass - Vec2(6000, 0), 20);
        EXPECT_FLOAT_EQ(page->glass->getPositionX(), page->minGlassX);

        // The refracted table for the glass at the middle of the screen.
        page->glass->setPositionX(story.visible().width / 2);
        // The glass was placed directly and not dragged, so the test itself asks for the table's
        // skew and position to be worked out again.
        page->setRedTableRefractionProperties();
        EXPECT_FLOAT_EQ(page->redTable2->getSkewX(), -5);
        // Only the iPad has the table centred along with the glass; for the phone the test checks
        // the skew alone.
        if (std::string(device) == "ipad") {
            EXPECT_FLOAT_EQ(page->redTable2->getPositionX(), story.visible().width / 2);
        }
    }
}

TEST(AmontilladoP3, TheSoundSwellsWhileDraggingAndANewLensComesEveryTenSeconds) {
    Story story;
    auto* page = story.show<amontillado_p3>("amontillado", 3);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->glass && page->visionChannel);
    story.frames(2); // the first lens comes with the first action tick
    ASSERT_TRUE(page->lens);
    // Only the address is kept, to compare after the swap. The lens may be gone by then, so
    // nothing may be read through this pointer.
    const stage::Lens3D* first = page->lens.get();
    EXPECT_FLOAT_EQ(page->lens->getPosition().x, page->lensX);

    const Vec2 at = world(page->glass);
    story.run.h.touchDown(1, at);
    story.frames();
    // A move of one unit is enough to count as dragging. The volume has to be full 0.02 s later,
    // and back to silence 0.08 s after the finger lifts.
    story.run.h.touchMove(1, at + Vec2(1, 0));
    story.seconds(0.02);
    EXPECT_FLOAT_EQ(volumeOf(page->visionChannel), amontillado_p3::FULL_VOLUME);
    story.run.h.touchUp(1, at + Vec2(1, 0));
    story.seconds(0.08);
    EXPECT_EQ(volumeOf(page->visionChannel), 0);

    // The next lens, at the glass's current lens place; a move after the swap reaches the new one.
    story.seconds(amontillado_p3::LENS_SECONDS);
    ASSERT_TRUE(page->lens);
    EXPECT_NE(page->lens.get(), first);
    EXPECT_FLOAT_EQ(page->lens->getPosition().x, page->lensX);
    story.run.h.drag(world(page->glass), world(page->glass) + Vec2(90, 0), 3);
    EXPECT_FLOAT_EQ(page->lens->getPosition().x, page->lensX);
    // The lens does not stand at the glass's own x but LENS_OFFSET from it. Together with the
    // check before, this shows that the drag moved both the stored place and the new lens.
    EXPECT_FLOAT_EQ(page->lensX, page->glass->getPositionX() + amontillado_p3::LENS_OFFSET);
    story.seconds(1);
}

TEST(AmontilladoP7, TheFirstTouchSendsTheCrowdOffOnceAndTheCatAnswersWhenIdle) {
    Story story;
    auto* page = story.show<amontillado_p7>("amontillado", 7);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->people && page->halo && page->catRect);
    // Taken before the first tap and used for all taps on the cat.
    const Vec2 cat = world(page->catRect);

    // The cat's clip still finds the cat by its tag after the parallax container moved it.
    auto* catSprite = story.node("cat", page->foreground);
    ASSERT_NE(catSprite, nullptr);
    // One tap does two things here: as the first touch of the page it sends the crowd off, and as
    // a touch on the cat it starts the cat's clip and sound.
    story.tap(cat);
    EXPECT_FALSE(page->catReady);
    EXPECT_EQ(story.plays("fx_amontillado_p7_gato"), 1);
    EXPECT_EQ(story.plays("fx_amontillado_p7_caminan"), 1);
    ORVAudioManager* audio = ORVAudioManager::sharedORVAudioManager();
    // The change of "track" to 0 is not made at once: it is held back while a fade runs. This has
    // to be checked right after the tap, before the fade can end.
    EXPECT_TRUE(audio->fading);
    EXPECT_TRUE(audio->changePending);
    EXPECT_EQ(audio->pendingParameter, "track");
    EXPECT_EQ(audio->pendingValue, 0);
    story.seconds(0.25);
    // A quarter of a second into the clip the sprite has grown, which shows that the clip really
    // drives this node and not merely that it was started.
    EXPECT_GT(catSprite->getScaleX(), 1.01f);
    story.tap(cat); // busy: nothing
    // A touch away from the cat. The crowd has already been sent off, so it must not set out a
    // second time.
    story.tap(Vec2(100, 1800));
    EXPECT_EQ(story.plays("fx_amontillado_p7_gato"), 1);
    EXPECT_EQ(story.plays("fx_amontillado_p7_caminan"), 1);

    // The halo's flicker over a while, and the crowd gone after its walk.
    for (int i = 0; i < 40; ++i) {
        story.seconds(0.1);
        // The opacity is a whole number and is compared exactly; the scale bounds get 1e-4 of
        // slack for float rounding. The 40 samples, 0.1 s apart, cover four seconds.
        EXPECT_GE(page->halo->getOpacity(), 18);
        EXPECT_LE(page->halo->getOpacity(), 40);
        EXPECT_GE(page->halo->getScale(), 0.2f - 1e-4f);
        EXPECT_LE(page->halo->getScale(), 0.35f + 1e-4f);
    }
    EXPECT_TRUE(page->catReady);
    EXPECT_EQ(page->people->getOpacity(), 0);
    // The cat can be played again, while the crowd's sound stays at one for the whole visit.
    story.tap(cat);
    EXPECT_EQ(story.plays("fx_amontillado_p7_gato"), 2);
    EXPECT_EQ(story.plays("fx_amontillado_p7_caminan"), 1);
}

TEST(AmontilladoP11, TheSnakeRearsOnceATapAndHoldsItsLastPose) {
    Story story;
    ASSERT_NE(story.show<stage::Node>("amontillado", 11), nullptr);
    auto* snake = story.node<View_amontillado_P11_foot>("background/snake");
    ASSERT_TRUE(snake && snake->spine);
    // The track is empty until he is tapped, so the snake stands in its setup pose and the
    // rotation read below is the one to compare with.
    EXPECT_EQ(playing(snake->spine), "");
    EXPECT_EQ(story.plays("fx_amontillado_p11_serpiente"), 0);
    const float setupRotation = snake->spine->findBone("body")->rotation;

    const Vec2 on = onSpine(snake, snake->spine);
    story.tap(on);
    EXPECT_EQ(playing(snake->spine), "animation");
    story.tap(on); // during it
    EXPECT_EQ(story.plays("fx_amontillado_p11_serpiente"), 1);
    story.seconds(durationOf(snake->spine, "animation") + 0.1);
    EXPECT_EQ(playing(snake->spine), "");
    EXPECT_TRUE(snake->canAnimate);
    // The track is empty again by now, so a rotation that differs from the setup shows that
    // clearing it did not reset the bones.
    EXPECT_NE(snake->spine->findBone("body")->rotation, setupRotation) << "the last pose holds";
    story.tap(on);
    EXPECT_EQ(story.plays("fx_amontillado_p11_serpiente"), 2);
    ASSERT_NE(snake->spine->getCurrent(0), nullptr);
    // A track time near 0 shows that the second tap starts the animation from its beginning and
    // does not carry on from the old end.
    EXPECT_LT(snake->spine->getCurrent(0)->getTrackTime(), 0.1f);
}

TEST(AmontilladoP11, ATapOnTheThirdDialogCrossFadesTheMottoAndBack) {
    Story story;
    auto* page = story.show<amontillado_p11>("amontillado", 11);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->dialogPack && page->dialogPlaceHolder && page->goldLatin);
    ASSERT_FALSE(page->dialogPlaceHolder->getChildren().empty());
    // The dialog that takes the tap is the placeholder's first child. The cross-fade changes
    // opacity only, so the point is good for all three taps.
    const Vec2 dialog = world(page->dialogPlaceHolder->getChildren().front());

    story.tap(Vec2(768, 1000)); // outside
    story.seconds(0.5);
    EXPECT_TRUE(page->canAnimate);
    EXPECT_EQ(page->dialogPack->getOpacity(), 255);

    story.tap(dialog);
    story.seconds(1);
    // Halfway through the fade. If it were accepted, the fade would turn round or start over, and
    // the opacities 1.1 s later would not be exactly 0 and 255.
    story.tap(dialog); // within the cross-fade: nothing
    story.seconds(1.1);
    EXPECT_EQ(page->dialogPack->getOpacity(), 0);
    EXPECT_EQ(page->dialogPlaceHolder->getOpacity(), 255);
    EXPECT_TRUE(page->canAnimate);
    // With the motto shown and the page free again, the same tap runs the fade the other way.
    story.tap(dialog);
    story.seconds(2.1);
    EXPECT_EQ(page->dialogPack->getOpacity(), 255);
    EXPECT_EQ(page->dialogPlaceHolder->getOpacity(), 0);

    // The gold pulse goes on, from dark to full and back, every two seconds.
    int lowest = 255, highest = 0;
    for (int i = 0; i < 40; ++i) {
        // 40 steps of 0.05 s make two seconds, one whole pulse, so both ends are passed wherever
        // the sampling starts. At an even pace the opacity changes by about 13 a step and a sample
        // can miss the exact ends, hence the limits 30 and 225 instead of 0 and 255.
        story.seconds(0.05);
        lowest = std::min<int>(lowest, page->goldLatin->getOpacity());
        highest = std::max<int>(highest, page->goldLatin->getOpacity());
    }
    EXPECT_LT(lowest, 30);
    EXPECT_GT(highest, 225);
}

TEST(AmontilladoP12, ADropEveryElevenSecondsAndTheShadowNeverFadesBelow204) {
    // Seeded before the page is built, so that its random choices are the same in every run.
    stage::Random::seed(7);
    Story story;
    auto* page = story.show<amontillado_p12>("amontillado", 12);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->shadow, nullptr);
    // Either of the two sounds may stand for a drop, so their plays are added together.
    auto drops = [&] {
        return story.plays("fx_amontillado_p12_gota1") + story.plays("fx_amontillado_p12_gota2");
    };
    // The drop is closed in from both sides: none at 10.9 s and one at 11.1 s.
    story.seconds(10.9);
    EXPECT_EQ(drops(), 0);
    story.seconds(0.2);
    EXPECT_EQ(drops(), 1);
    for (int i = 0; i < 60; ++i) {
        story.seconds(0.05);
        EXPECT_GE(page->shadow->getOpacity(), 204);
    }
    // The loop above took 60 × 0.05 = 3 s, so this brings the clock to 11.1 + 3 + 8 = 22.1 s, just
    // past the second drop at 22 s.
    story.seconds(11 - 3);
    EXPECT_EQ(drops(), 2);
}

TEST(AmontilladoP14, TheHandFollowsAThirdOfTheFingerWithinItsRangeAndReturns) {
    // The same page class is number 14 on the iPad and 16 on the phone.
    for (const auto& [device, number] : {std::pair{"ipad", 14}, std::pair{"iphone", 16}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<amontillado_p14>("amontillado", number);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->hand && page->arm && page->pupils && page->montresor);
        ASSERT_FLOAT_EQ(page->hand->getPositionX(), amontillado_p14::HAND_MIN_X);
        const float y = page->hand->getPositionY();
        // The hand is placed in the figure's own units, while the finger moves in world units.
        // Each finger distance below is multiplied by this scale, so the same numbers hold on both
        // devices.
        const float scale = page->montresor->getScale();
        const Vec2 hand = world(page->hand);

        // Begun away from the hand: nothing moves while the finger stays off it.
        story.run.h.drag(hand + Vec2(0, 300 * scale), hand + Vec2(200 * scale, 300 * scale), 5);
        story.seconds(1.1);
        EXPECT_FLOAT_EQ(page->hand->getPositionX(), amontillado_p14::HAND_MIN_X);

        // Small moves to the right from the hand's left edge, the finger kept on it: the hand
        // takes a third, never up or down.
        auto dragOnHand = [&] {
            // Starts 58 units left of the hand's position. The finger then travels 160 to the
            // right and the hand about 53, so the finger ends some 49 to the right of it. Larger
            // steps could carry the finger off the hand and end the drag early.
            Vec2 finger = world(page->hand) - Vec2(58 * scale, 0);
            story.run.h.touchDown(1, finger);
            story.frames();
            for (int i = 0; i < 10; ++i) {
                // The finger also rises by one unit a step, ten in all, so that the check on the
                // hand's y has something to catch.
                finger += Vec2(16 * scale, 1 * scale);
                story.run.h.touchMove(1, finger);
                story.frames();
            }
            story.run.h.touchUp(1, finger);
        };
        dragOnHand();
        // Ten steps of 16 make 160, and a third of that is about 53.3. The arm turns by a fifth of
        // the hand's way, here to about -10.7 degrees.
        const float moved = 160.0f / 3;
        EXPECT_NEAR(page->hand->getPositionX(), amontillado_p14::HAND_MIN_X + moved, 1e-3);
        EXPECT_FLOAT_EQ(page->hand->getPositionY(), y);
        EXPECT_NEAR(page->arm->getRotation(), -moved / 5, 1e-3);
        EXPECT_NE(page->pupils->getPositionY(), page->pupilsOrigin.y);
        // Caught again during the return: the return stops and the hand goes on to its limit.
        story.seconds(0.3);
        EXPECT_LT(page->hand->getPositionX(), amontillado_p14::HAND_MIN_X + moved);
        dragOnHand();
        EXPECT_FLOAT_EQ(page->hand->getPositionX(), amontillado_p14::HAND_MAX_X);
        // The same fifth at the end of the range: 90 / 5 = 18 degrees.
        EXPECT_FLOAT_EQ(page->arm->getRotation(), -18);

        // Released: back at rest in a second.
        story.seconds(amontillado_p14::RETURN_SECONDS + 0.05);
        EXPECT_FLOAT_EQ(page->hand->getPositionX(), amontillado_p14::HAND_MIN_X);
        EXPECT_NEAR(page->arm->getRotation(), 0, 1e-4);
    }
}

TEST(AmontilladoTurns, TheGlassPageAndThePhonePage4ForceTheirTransitions) {
    struct Case {
        const char* device;
        int page;
        bool forward;
        const char* kind;
        float seconds;
    };
    // The fade belongs to the page with the glass on the iPad and to page 4 on the phone, and
    // there only going forward. The other two rows make sure that the neighbouring turns remain
    // plain half-second slides.
    const Case cases[] = {
        {"ipad", 3, true, "fade", 2.4f},
        {"iphone", 3, true, "slide right", 0.5f},
        {"iphone", 4, true, "fade", 2.4f},
        {"iphone", 4, false, "slide left", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " p" + std::to_string(c.page));
        Story story(c.device);
        auto* page = story.show<ORVPage>("amontillado", c.page);
        ASSERT_NE(page, nullptr);
        story.seconds(0.5);
        c.forward ? page->turnForwardPage() : page->turnBackPage();
        // The running scene is looked up one frame after the turn, when the transition has taken
        // the page's place.
        story.frames();
        stage::Scene* running = stage::Director::getInstance()->getRunningScene();
        auto* transition = dynamic_cast<stage::TransitionScene*>(running);
        ASSERT_NE(transition, nullptr);
        // The type is turned into a name so that a failed comparison says which transition came
        // instead; a type not listed gives "other".
        const std::string kind = dynamic_cast<stage::TransitionFade*>(running)       ? "fade"
                                 : dynamic_cast<stage::TransitionSlideInL*>(running) ? "slide left"
                                 : dynamic_cast<stage::TransitionSlideInR*>(running) ? "slide right"
                                                                                     : "other";
        EXPECT_EQ(kind, c.kind);
        EXPECT_FLOAT_EQ(transition->getDuration(), c.seconds);
    }
}

TEST(AmontilladoParallaxPages, TheirBoundsPerDeviceAndTheFogSpreadInTheFirstFrame) {
    struct Case {
        const char* device;
        int page;
        float right, left, top, bottom;
    };
    // The phone's pages 14 and 9 stand beside the iPad's 12 and 7. The first pair differs in its
    // right, top and bottom bounds, while the second pair has the same four on both devices.
    const Case cases[] = {{"ipad", 12, 120, -32, 44, -60},
                          {"iphone", 14, 60, -32, 15, -30},
                          {"ipad", 7, 12, -12, 20, -12},
                          {"iphone", 9, 12, -12, 20, -12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " p" + std::to_string(c.page));
        Story story(c.device);
        ASSERT_NE(story.show<stage::Node>("amontillado", c.page), nullptr);
        auto* parallax = story.node<ORVParallax2>("parallaxContainer");
        ASSERT_NE(parallax, nullptr);
        EXPECT_EQ(parallax->maxRight, c.right);
        EXPECT_EQ(parallax->maxLeft, c.left);
        EXPECT_EQ(parallax->maxTop, c.top);
        EXPECT_EQ(parallax->maxBottom, c.bottom);
        // The fog is looked for on pages 7 and 9 only; the other two rows end with their bounds.
        if (c.page == 12 || c.page == 14) continue;
        // The alley's fog banks are out before the first frame is drawn.
        for (const char* fog : {"fogLeft", "fogRight"}) {
            // The search starts at the parallax node, since that is where the page's layers hang
            // once the container has taken them over.
            auto* system =
                story.node<stage::ParticleSystem>(std::string("background/") + fog, parallax->parallaxNode);
            ASSERT_NE(system, nullptr) << fog;
            // At three particles a second, 50 would need almost 17 seconds, so this many so early
            // can only come from the pre-warm.
            EXPECT_GE(system->getParticleCount(), 50) << fog; // three a second without the pre-warm
        }
    }
}

TEST(AmontilladoP12, TheChainsSwingSlowlyWithinTheirAngles) {
    Story story;
    ASSERT_NE(story.show<stage::Node>("amontillado", 12), nullptr);
    auto* parallax = story.node<ORVParallax2>("parallaxContainer");
    ASSERT_TRUE(parallax && parallax->parallaxNode);
    auto* chain1 = story.node("secondColumn/chain1", parallax->parallaxNode);
    auto* chain2 = story.node("secondColumn/chain2", parallax->parallaxNode);
    ASSERT_TRUE(chain1 && chain2);
    // All four start at 0, the middle of the swing, so each moves away only if its chain really
    // turns to that side.
    float low1 = 0, high1 = 0, low2 = 0, high2 = 0;
    for (int i = 0; i < 180; ++i) { // one whole 18 s swing
        story.seconds(0.1);
        low1 = std::min(low1, chain1->getRotation());
        high1 = std::max(high1, chain1->getRotation());
        low2 = std::min(low2, chain2->getRotation());
        high2 = std::max(high2, chain2->getRotation());
    }
    // The rotation is read only every 0.1 s, so the turning point may fall between two readings;
    // the tolerances allow for that.
    EXPECT_NEAR(low1, -1, 0.02);
    EXPECT_NEAR(high1, 1, 0.02);
    EXPECT_NEAR(low2, -0.5, 0.01);
    EXPECT_NEAR(high2, 0.5, 0.01);
}

TEST(AmontilladoP4Fortunato, ATapOnHimOnlyMakesHimBusy) {
    Story story;
    ASSERT_NE(story.show<stage::Node>("amontillado", 4), nullptr);
    auto* fortunato = story.node<View_amontillado_P4_fortunato>("background/characters/fortunatoSpine");
    ASSERT_TRUE(fortunato && fortunato->spine);
    story.tap(onSpine(fortunato, fortunato->spine));
    EXPECT_FALSE(fortunato->canAnimate);
    story.seconds(3);
    story.tap(onSpine(fortunato, fortunato->spine));
    // Three seconds on he is still busy and his track still plays "reposo": the tap starts no
    // animation, and nothing makes him free again.
    EXPECT_FALSE(fortunato->canAnimate);
    EXPECT_EQ(playing(fortunato->spine), "reposo");
}

TEST(AmontilladoP4Fireworks, UnreadableTimesFlyAtOnceAndTheTrailsBowOutwards) {
    Story story;
    ASSERT_NE(orvtest::showFixture<amontillado_p4>(story, 4, "p4_rocket_timings.csb"), nullptr);
    auto* instant = story.node<View_amontillado_P4_fireworks>("background/rocket1"); // "abc", "-2"
    auto* left = story.node<View_amontillado_P4_fireworks>("background/rocket2");    // "", trail (-200, 300)
    auto* right = story.node<View_amontillado_P4_fireworks>("background/rocket3");   // "0", trail (200, 300)
    ASSERT_TRUE(instant && left && right && instant->trail && instant->boom);
    // Both texts read as 0, "abc" because it has no number and "-2" because negatives are held at
    // 0.
    EXPECT_EQ(instant->startDelay, 0);
    EXPECT_EQ(instant->flightTime, 0);
    EXPECT_EQ(left->startDelay, 0);
    EXPECT_EQ(right->startDelay, 0);

    story.frames(2);
    // With a flight time of 0 the trail is at its end point within two frames, yet the burst still
    // keeps its pause.
    EXPECT_EQ(instant->trail->getPosition(), Vec2(0, 0));
    EXPECT_FALSE(instant->boom->isActive());
    story.seconds(View_amontillado_P4_fireworks::PAUSE_BEFORE_BURST);
    EXPECT_TRUE(instant->boom->isActive());

    // Halfway along the curve from (x, 300) with the first control point (x / 2 ± 70, 150) and the
    // second at the origin: (±88.75, 93.75).
    story.seconds(1 - View_amontillado_P4_fireworks::PAUSE_BEFORE_BURST - 2.0 / 60);
    // Halfway along a cubic curve the four points weigh 1/8, 3/8, 3/8 and 1/8. For the left trail
    // x is -200/8 - 170 × 3/8 = -25 - 63.75 = -88.75, and y is 300/8 + 150 × 3/8 = 93.75. The last
    // two points are the origin and add nothing. The tolerance of 4 covers a frame or so of
    // difference.
    EXPECT_NEAR(left->trail->getPositionX(), -88.75, 4);
    EXPECT_NEAR(left->trail->getPositionY(), 93.75, 4);
    EXPECT_NEAR(right->trail->getPositionX(), 88.75, 4);
    EXPECT_NEAR(right->trail->getPositionY(), 93.75, 4);
}

TEST(AmontilladoP5, PlaceholdersBeyondFiveStayHiddenAndThreeRunOutQuietly) {
    for (const auto& [fixture, count] :
         {std::pair{"p5_6_placeholders.csb", 6}, std::pair{"p5_3_placeholders.csb", 3}}) {
        SCOPED_TRACE(fixture);
        Story story;
        auto* page = orvtest::showFixture<amontillado_p5>(story, 5, fixture);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->fortunatoView && page->montresorView && page->dialogs);
        const auto& dialogs = page->dialogs->getChildren();
        ASSERT_EQ(static_cast<int>(dialogs.size()), count);
        const Vec2 on[] = {onSpine(page->fortunatoView, page->fortunatoView->spine),
                           onSpine(page->montresorView, page->montresorView->spine)};
        for (int tap = 0; tap < 6; ++tap) {
            // The taps take turns, so each figure gets three of the six, 3 s apart, and is free
            // again each time.
            story.tap(on[tap % 2]);
            story.seconds(1.5);
        }
        // The sound belongs to Fortunato, who has three of the taps. With three placeholders the
        // last of these comes after the dialogs have run out, and he must sound all the same.
        EXPECT_EQ(story.plays("fx_amontillado_p5_borracho"), 3) << "the characters still react";
        // With six placeholders the last one must stay at 0 although a sixth tap was accepted;
        // with three, all are below the limit and shown.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(dialogs[i]->getOpacity(), i < 5 ? 255 : 0) << i;
    }
}

TEST(AmontilladoP11, WithoutTheThirdDialogEveryTouchFallsOutside) {
    Story story;
    // Page 10 has no dialog images: the page-11 scene shown there finds none to load.
    story.run.moveTo("amontillado", 10);
    auto* page = dynamic_cast<amontillado_p11*>(
        story.run.show("ORV/escenas/ipad/amontillado/amontillado_p11_ipad.csb"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->dialogPlaceHolder, nullptr);
    ASSERT_TRUE(page->dialogPlaceHolder->getChildren().empty());
    // The first point is where the dialog would stand, the second is well away from it. Neither
    // may start the cross-fade.
    for (const Vec2& at : {world(page->dialogPlaceHolder), Vec2(768, 1000)}) {
        story.tap(at);
        story.seconds(0.5);
    }
    EXPECT_TRUE(page->canAnimate);
    EXPECT_FALSE(page->placeHolderShown);
    EXPECT_EQ(page->dialogPack->getOpacity(), 255);
}

namespace {
// Looks at the node itself first, then goes down each child's branch in order, and returns the
// first match or null. `node` must not be null, since its children are read without a check.
template <class T> T* firstBelow(stage::Node* node) {
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (stage::Node* child : node->getChildren())
        if (T* found = firstBelow<T>(child)) return found;
    return nullptr;
}
} // namespace

TEST(AmontilladoLitPages, EachTorchFlickersWithinItsBrightnessFromItsPlace) {
    struct Case {
        int page;
        stage::Color3B color;
        float low, high;
    };
    const Case cases[] = {{9, stage::Color3B(255, 222, 144), 0.5f, 0.7f},
                          {12, stage::Color3B(255, 194, 144), 0.6f, 1.1f},
                          {14, stage::Color3B(255, 222, 144), 0.8f, 1.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Story story;
        auto* page = story.show<stage::Node>("amontillado", c.page);
        ASSERT_NE(page, nullptr);
        // The light is found by its type, so the test does not depend on its name or on where in
        // the page it hangs.
        ORVMultiLightEffect* light = firstBelow<ORVMultiLightEffect>(page);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getLightColor(), c.color);
        EXPECT_EQ(light->getLightCutoffRadius(), 1400);
        EXPECT_EQ(light->getDepth(), 400);
        // The light's place differs by page: on page 9 it comes from a marker node in the scene,
        // on page 14 it is the top left corner of the screen. For page 12 the test checks no
        // place.
        if (c.page == 9) {
            EXPECT_EQ(light->getLightPos(), story.node("pageHolder/lightPos")->getPosition());
        } else if (c.page == 14) {
            EXPECT_EQ(light->getLightPos(), Vec2(0, story.visible().height));
        }
        // Collects the distinct brightness values. A steady light, or one jumping between a few
        // levels, would stay within the bounds too, so more than 30 different values in 60 frames
        // are asked for.
        std::set<float> seen;
        for (int frame = 0; frame < 60; ++frame) {
            story.frames();
            EXPECT_GE(light->getBrightness(), c.low - 1e-4f);
            EXPECT_LE(light->getBrightness(), c.high + 1e-4f);
            seen.insert(light->getBrightness());
        }
        EXPECT_GT(seen.size(), 30u) << "it flickers";
    }
    // A fresh story, so that the count covers a single showing of page 9: the torch's sound must
    // be loaded once for it.
    Story story;
    ASSERT_NE(story.show<stage::Node>("amontillado", 9), nullptr);
    EXPECT_EQ(story.loads("fx_amontillado_p9_antorcha"), 1);
}
