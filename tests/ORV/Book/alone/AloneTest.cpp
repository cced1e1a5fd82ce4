// The pages and views of the chapter alone, through the page manager and the demo book's scenes.

#include "../StoryFixture.h"
#include "Book/alone/View_alone_P2_scene.h"
#include "Book/alone/View_alone_P4_bug.h"
#include "Book/alone/View_alone_P4_room.h"
#include "Book/alone/alone_p2.h"
#include "Book/alone/alone_p3.h"
#include "Book/alone/alone_p4.h"
#include "Book/alone/alone_p5.h"
#include "Pages/ORVPageControls.h"
#include "java/Flashlight.h"
#include "skeleton/Animation.h"
#include "stage/base/Random.h"
#include "stage/core/Clock.h"
#include "stage/core/Device.h"
#include "stage/nodes/NodeGrid.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Sprite.h"
#include "stage/transitions/TransitionScene.h"

#include <gtest/gtest.h>

#include <set>

using orvtest::Story;
using stage::Vec2;

namespace {
// A node's position is given in its parent's coordinates, so the parent does the conversion to the
// world points that taps and touches take. The node must therefore have a parent. Call it again
// after the node moves, as the result is a snapshot.
stage::Vec2 worldOf(const stage::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}
} // namespace

TEST(AloneP2, TheGraveyardHoldsStillUntilTheFirstTouchAnywhereThenRisesOnce) {
    Story story;
    // show casts the built page to the class asked for and gives null when it is another class, so
    // each test asserts on the result before reading its members.
    ASSERT_NE(story.show<alone_p2>("alone", 2), nullptr);
    auto* graveyard = story.node<View_alone_P2_scene>("background/graveyard");
    ASSERT_NE(graveyard, nullptr) << "built as its class: the page registered the reader";
    ASSERT_EQ(graveyard->spines.size(), 5u);
    // A full second passes untouched, so a track time still at 0 proves that track 0 is held.
    // Without the step a running animation could pass as well.
    story.seconds(1);
    for (std::size_t i = 0; i < 5; ++i) {
        skeleton::SkeletonAnimation* figure = graveyard->spines[i];
        EXPECT_EQ(figure->getCurrent(0)->getAnimation()->getName(), "inicio");
        EXPECT_EQ(figure->getCurrent(0)->getTrackTime(), 0) << "held on its first frame";
        EXPECT_EQ(figure->getLocalZOrder(), i == 0 ? 0 : 2);
        // Only the fourth figure moves before the touch.
        EXPECT_EQ(figure->getCurrent(1) != nullptr, i == 3);
    }
    EXPECT_GT(graveyard->spines[3]->getCurrent(1)->getTrackTime(), 0.9f);

    story.tap(Vec2(60, 1990)); // far from every figure
    for (skeleton::SkeletonAnimation* figure : graveyard->spines)
        EXPECT_EQ(figure->getCurrent(0)->getAnimation()->getName(), "cementerio");
    EXPECT_EQ(story.plays("fx_alone_p2_cementerio"), 1);
    story.seconds(0.5);
    story.tap(Vec2(768, 1000));
    EXPECT_EQ(story.plays("fx_alone_p2_cementerio"), 1);
    // At least 0.5 s have been stepped since the first tap. Had the second tap started the clip
    // again, the track time would be back near 0.
    EXPECT_GT(graveyard->spines[0]->getCurrent(0)->getTrackTime(), 0.5f) << "not restarted";
}

TEST(AloneP2, TabletTextAndDialogsFadeInSideBySideOverFogAlreadySpread) {
    Story story;
    auto* page = story.show<alone_p2>("alone", 2);
    ASSERT_NE(page, nullptr);
    for (const char* fog : {"background/fogLeft", "background/fogRight"}) {
        auto* particles = story.node<stage::ParticleSystem>(fog);
        ASSERT_NE(particles, nullptr);
        // Nothing is stepped between show and this count, so the particles must be there from the
        // start and not build up while the reader watches.
        EXPECT_GE(particles->getParticleCount(), 50) << fog << " is spread on the first frame";
    }
    ASSERT_NE(page->dialog1, nullptr);
    ASSERT_NE(page->dialog2, nullptr);
    const float w1 = page->dialog1->getContentSize().width, w2 = page->dialog2->getContentSize().width;
    EXPECT_EQ(page->dialog1->getParent()->getPosition(), Vec2(580, 1465));
    // The holders stand half of each width apart, so dialogs centred on them meet without a gap.
    // Widths of 200 and 300 would put the second at 580 + 100 + 150 = 830.
    EXPECT_EQ(page->dialog2->getParent()->getPosition(), Vec2(580 + w1 / 2 + w2 / 2, 1465));

    // Times are seconds since the page was shown, and the rows must stand in rising order, because
    // the loop steps only the difference from one row to the next: from 2.1 to 6.9 it steps 4.8 s.
    struct Moment {
        double at;
        int text, dialog1, dialog2; // 0: hidden, 255: shown, -1: fading
    };
    double now = 0;
    for (const Moment& m : {Moment{0.0, 0, 0, 0},
                            {1.0, -1, 0, 0},
                            {2.1, 255, 0, 0},
                            {6.9, 255, 0, 0},
                            {8.0, 255, -1, 0},
                            {9.05, 255, 255, 0},
                            {10.0, 255, 255, -1},
                            {11.1, 255, 255, 255}}) {
        story.seconds(m.at - now);
        now = m.at;
        // The two branches split the opacity range without overlap: 0 to 3 counts as hidden, 252
        // to 255 as shown and 4 to 251 as fading. A half-finished fade thus can't pass for an end
        // state.
        auto check = [&](int want, const stage::Node* node, const char* what) {
            const int opacity = node->getOpacity();
            if (want < 0)
                EXPECT_TRUE(opacity > 3 && opacity < 252) << what << " at " << m.at << ": " << opacity;
            else
                EXPECT_NEAR(opacity, want, 3) << what << " at " << m.at;
        };
        check(m.text, page->text, "text");
        check(m.dialog1, page->dialog1, "dialog 1");
        check(m.dialog2, page->dialog2, "dialog 2");
    }
}

TEST(AloneP2, ThePhoneShowsNeitherTextNorDialogs) {
    Story story("iphone");
    auto* page = story.show<alone_p2>("alone", 2);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->text, nullptr);
    EXPECT_TRUE(page->textFound) << "the phone loads its text, and keeps it hidden";
    // On the tablet the last dialog is fully shown by 11.1 s, so 12 s is long enough for a fade
    // that wrongly ran here to be seen.
    story.seconds(12);
    EXPECT_EQ(page->text->getOpacity(), 0);
    EXPECT_TRUE(page->dialogs.empty());
    EXPECT_EQ(page->dialog1, nullptr);
}

TEST(AloneP4, TheTabletBeetleStepsThroughItsClipsAndTheRoomStormsOutsideThePicture) {
    Story story;
    auto* page = story.show<alone_p4>("alone", 4);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->bug, nullptr);
    ASSERT_NE(page->room, nullptr);
    EXPECT_FALSE(page->phoneLayout);
    // Entry i is the place before tap i + 1. The third clip leads back to the first place, so the
    // last entry repeats the first.
    const Vec2 starts[] = {Vec2(900, 700), Vec2(1020, 740), Vec2(820, 800), Vec2(900, 700)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        // The beetle is where the previous clip left it.
        EXPECT_NEAR(page->bug->getPositionX(), starts[i].x, 0.5f);
        // The point is worked out anew for each tap because the beetle moves with every clip; a
        // fixed point would soon miss it.
        story.tap(worldOf(page->bug));
        EXPECT_EQ(page->clipCount, i + 1);
        EXPECT_FALSE(page->canAnimate);
        EXPECT_TRUE(page->room->canAnimate) << "a tap inside the picture brings no storm";
        story.tap(worldOf(page->bug)); // during the clip: nothing
        EXPECT_EQ(page->clipCount, i + 1);
        story.seconds(1.1);
        // The fourth clip does not exist: no end, and the beetle stays inert.
        EXPECT_EQ(page->canAnimate, i < 3);
    }
    // The fourth tap raised clipCount to 4 but played no movement, so the beetle still stands
    // where the third clip left it.
    EXPECT_NEAR(page->bug->getPositionX(), 900, 0.5f);
    // The page's own canAnimate is still false here after the fourth tap. The storm starts all the
    // same, since it depends on the room's flag alone.
    story.tap(Vec2(100, 100));
    EXPECT_FALSE(page->room->canAnimate) << "a tap outside the picture storms";
}

TEST(AloneP4, AStormLightsTheTorchAndVibratesForHalfASecondWithOneOfFourThunders) {
    Story story;
    auto* page = story.show<alone_p4>("alone", 4);
    ASSERT_NE(page, nullptr);
    View_alone_P4_room* room = page->room;
    ASSERT_NE(room, nullptr);
    std::set<std::string> thunders;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        // The torch and vibration checks below cover only the start of a storm, so the next pass
        // waits frame by frame until the room accepts a touch again.
        while (!room->canAnimate)
            story.frames();
        // Both records are emptied for each storm, so the exact counts below, one vibration and
        // two torch switches, belong to this storm alone.
        java::Flashlight::reset();
        stage::Device::clearVibrations();
        // The index the room will draw: the next unit after this seed.
        stage::Random::seed(seed);
        // A unit of 0.6 gives 2.4, cut to 2, and so thunder 3. This draw uses up the first value,
        // hence the second seeding below. Nothing else may draw before the room does, or the
        // expected index would no longer match.
        const int expected = static_cast<int>(stage::Random::unit() * 4) + 1;
        stage::Random::seed(seed);
        const std::size_t before = story.played().size();
        // The finger goes down without lifting, which shows that the storm starts on the touch
        // itself and not on its release.
        story.run.h.touchDown(1, Vec2(100, 100));
        ASSERT_FALSE(room->canAnimate);
        ASSERT_EQ(story.played().size(), before + 1);
        const std::string thunder = story.played().back();
        EXPECT_EQ(thunder, "fx_valdemar_p20_trueno" + std::to_string(expected)) << seed;
        thunders.insert(thunder);
        story.run.h.touchUp(1, Vec2(100, 100));
        EXPECT_EQ(stage::Device::getVibrations(), std::vector<float>{0.5f});
        // A tap during the storm starts nothing.
        story.tap(Vec2(120, 100));
        EXPECT_EQ(story.played().size(), before + 1);
        story.seconds(0.6);
        const auto torch = java::Flashlight::history();
        ASSERT_EQ(torch.size(), 2u);
        EXPECT_TRUE(torch[0].on);
        EXPECT_FALSE(torch[1].on);
        // The allowed gap is 0.025 s, a frame and a half at 60 frames a second, because the torch
        // can only be switched on a frame.
        EXPECT_NEAR(torch[1].time - torch[0].time, 0.5, 1.5 / 60);
    }
    EXPECT_EQ(thunders.size(), 4u) << "every thunder occurs";
}

TEST(AloneP4, OnThePhoneEveryTapStormsAndTheBeetleViewReplaysAfterItsClip) {
    Story story("iphone");
    auto* page = story.show<alone_p4>("alone", 4);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->phoneLayout);
    // On the phone the page's own beetle handling stays off. The beetle is a view with its own
    // canAnimate, which the checks below read.
    EXPECT_FALSE(page->canAnimate);
    ASSERT_NE(page->room, nullptr);
    auto* beetle = story.node<View_alone_P4_bug>("pageHolder/beetle");
    ASSERT_NE(beetle, nullptr);
    ASSERT_NE(beetle->bugRect, nullptr);
    // bugRect's position is taken in the beetle view's own space, so the view itself converts it
    // to a world point.
    const Vec2 onBeetle = beetle->convertToWorldSpace(beetle->bugRect->getPosition());
    story.tap(onBeetle);
    EXPECT_FALSE(beetle->canAnimate);
    EXPECT_FALSE(page->room->canAnimate) << "the same tap storms";
    EXPECT_EQ(story.plays("fx_alone_p4_escarabajo"), 1);
    story.seconds(0.3);
    story.tap(onBeetle);
    EXPECT_EQ(story.plays("fx_alone_p4_escarabajo"), 1) << "no overlap";
    story.seconds(2);
    EXPECT_TRUE(beetle->canAnimate);
    EXPECT_TRUE(page->room->canAnimate);
    story.tap(Vec2(50, 1000)); // far from the beetle
    EXPECT_TRUE(beetle->canAnimate);
    EXPECT_FALSE(page->room->canAnimate);
}

TEST(AloneP5, TheTextWavesDieOutAndTheForwardTurnFadesThroughBlack) {
    Story story;
    auto* page = story.show<alone_p5>("alone", 5);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->textGrid, nullptr);
    // The text hangs below the grid node so that the grid's waves bend it along.
    EXPECT_EQ(page->text->getParent(), static_cast<stage::Node*>(page->textGrid));
    EXPECT_EQ(page->amplitude, 40);
    story.seconds(5);
    // The amplitude falls by 3 a second: 40 - 3 * 5 = 25.
    EXPECT_NEAR(page->amplitude, 25, 0.2f);
    EXPECT_GT(page->text->getOpacity(), 0);
    // Past the waves action's 10 s the decay goes on on the kept action, until 40 / 3 s.
    story.seconds(8.2);
    // After 13.2 s the amplitude is 40 - 39.6 = 0.4, so the waves just go on. At 13.5 s the sum
    // would be -0.5, and the checks below want it stopped at exactly 0.
    EXPECT_TRUE(page->waving);
    story.seconds(0.3);
    EXPECT_FALSE(page->waving);
    EXPECT_EQ(page->amplitude, 0);
    story.seconds(1);

    page->turnForwardPage();
    // The new scene becomes the running one only when a frame is stepped.
    story.frames();
    auto* fade = dynamic_cast<stage::TransitionFade*>(stage::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 2.4f);
}

TEST(AloneP5, TheBackTurnUsesThePageTurnAndTheLeavingEndsTheDecay) {
    Story story;
    auto* page = story.show<alone_p5>("alone", 5);
    ASSERT_NE(page, nullptr);
    story.seconds(2);
    page->turnBackPage();
    story.frames();
    EXPECT_NE(dynamic_cast<stage::TransitionPageTurn*>(stage::Director::getInstance()->getRunningScene()),
              nullptr);
    EXPECT_FALSE(page->waving) << "the exit transition's start ends the decay";
    const float left = page->amplitude;
    story.frames(10);
    // After 2 s about 34 is left. Ten more frames of decay would take off another 0.5, so an
    // unchanged value shows that it stopped.
    EXPECT_EQ(page->amplitude, left);
}

TEST(AloneP3, TheBottleIsDraggedWithinItsPlaygroundDriftsBackAndTheEyesFollowIt) {
    Story story;
    auto* page = story.show<alone_p3>("alone", 3);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->bottle, nullptr);
    ASSERT_NE(page->playground, nullptr);
    const float rest = page->playground->getPositionX() + 300;
    story.seconds(3);
    EXPECT_NEAR(page->bottle->getPositionX(), rest, 5) << "it drifts to rest on its own";
    const Vec2 grip = worldOf(page->bottle);
    story.run.h.touchDown(1, grip);
    EXPECT_TRUE(page->isDragging);
    // Swiping is off during the drag, or pulling the bottle sideways could turn the page.
    EXPECT_FALSE(story.run.manager()->pageControls->canSwipe);
    for (int i = 1; i <= 48; ++i) { // 250 points left in 0.8 s
        story.run.h.touchMove(1, grip - Vec2(250.0f * i / 48, 0));
        story.frames();
    }
    const float held = page->bottle->getPositionX();
    EXPECT_LT(held, rest - 200);
    story.frames(20);
    EXPECT_EQ(page->bottle->getPositionX(), held) << "no drift while held";
    // The pupils move a sixtieth of the bottle's way: with the bottle 240 points left of its start
    // they stand 4 points left of theirs.
    EXPECT_NEAR(page->pupils->getPositionX(), page->pupilsStartX - (page->bottleStartX - held) / 60, 1e-3f);
    story.run.h.touchUp(1, grip - Vec2(250, 0));
    EXPECT_FALSE(page->isDragging);
    EXPECT_TRUE(story.run.manager()->pageControls->canSwipe);
    story.seconds(3);
    // The bottle was let go more than 200 points from rest. It must win back over 180 in 3 s and
    // still not arrive, which a drift at constant speed up to the end would hardly do.
    EXPECT_GT(page->bottle->getPositionX(), held + 180) << "drifted back, slowing as it comes near";
    EXPECT_LT(page->bottle->getPositionX(), rest);
    // A drag cannot take the bottle out of its playground.
    story.run.h.drag(worldOf(page->bottle), Vec2(-500, 2000), 30);
    const stage::Rect box = page->playground->getBoundingBox();
    // The drag aims far to the left and up, so the left and top edges are the ones that can be
    // crossed.
    EXPECT_GE(page->bottle->getPositionX(), box.getMinX());
    EXPECT_LE(page->bottle->getPositionY(), box.getMaxY());
}

TEST(AloneP3, TheFrogCroaksWithoutClaimingTheTouchAndACancelEndsTheDrag) {
    Story story;
    auto* page = story.show<alone_p3>("alone", 3);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->frogRect, nullptr);
    story.seconds(3);
    // A finger holds the bottle; a second one taps the frog.
    story.run.h.touchDown(1, worldOf(page->bottle));
    ASSERT_EQ(page->dragCount, 1);
    story.run.h.touchDown(2, worldOf(page->frogRect));
    EXPECT_FALSE(page->canAnimate);
    EXPECT_EQ(story.plays("fx_alone_p3_rana"), 1);
    story.run.h.touchMove(2, worldOf(page->frogRect) + Vec2(5, 5));
    story.run.h.touchUp(2, worldOf(page->frogRect));
    EXPECT_EQ(page->dragCount, 1) << "the frog's touch was not claimed: no end reached the page";
    EXPECT_TRUE(page->isDragging);
    story.seconds(1);
    EXPECT_TRUE(page->canAnimate) << "the frog can croak again after its clip";

    // The holding finger is cancelled: the drag ends without a glide and swiping is back.
    story.run.h.touchMove(1, worldOf(page->bottle) - Vec2(100, 0));
    story.frames();
    story.run.h.touchCancel(1, worldOf(page->bottle));
    // The place is read straight after the cancel, before any frame, so that the later check
    // measures the drift alone.
    const float cancelled = page->bottle->getPositionX();
    EXPECT_EQ(page->dragCount, 0);
    EXPECT_FALSE(page->isDragging);
    EXPECT_TRUE(story.run.manager()->pageControls->canSwipe);
    story.seconds(3);
    EXPECT_GT(page->bottle->getPositionX(), cancelled + 60) << "let go, it drifts";
}

TEST(AloneP2, DialogsThatDoNotLoadAreSkippedAndTakeNoRoom) {
    Story story;
    // The language must be set before show, since the page loads its dialogs while it is built.
    story.run.manager()->model->setLanguage("fr"); // the book has no French dialogs
    auto* page = story.show<alone_p2>("alone", 2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dialog1, nullptr);
    EXPECT_EQ(page->dialog2, nullptr);
    EXPECT_TRUE(page->dialogs.empty());
    // The wait runs past the times at which both dialogs would fade in, so the page's schedule has
    // to cope with their being null.
    story.seconds(12);
    EXPECT_NE(page->text, nullptr) << "the not-found text fades in instead";
}
