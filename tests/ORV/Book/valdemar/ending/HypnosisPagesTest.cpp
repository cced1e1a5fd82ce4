// The hypnosis pages of valdemar (the pendulum, the clock, the spirals, the passes, the apparition,
// the zombie that holds the turn) through the page manager and the demo book's scenes of both
// devices.

#include "EndingStory.h"

#include "Book/valdemar/View_valdemar_P15_images.h"
#include "Book/valdemar/View_valdemar_P18_zombie.h"
#include "Book/valdemar/valdemar_p10.h"
#include "Book/valdemar/valdemar_p11.h"
#include "Book/valdemar/valdemar_p12.h"
#include "Book/valdemar/valdemar_p13.h"
#include "Book/valdemar/valdemar_p14.h"
#include "Book/valdemar/valdemar_p15.h"
#include "Book/valdemar/valdemar_p18.h"
#include "Book/valdemar/valdemar_p25_iphone.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Utils/ORVParallax2.h"
#include "stage/base/BlendFunc.h"
#include "stage/core/Director.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace orvtest;
using stage::Vec2;

namespace {
constexpr double FRAME = 1.0 / 60;

// Turns a tablet page number into the phone's for the same scene: 10 becomes 15, 18 becomes 28. A
// page missing from the table makes at() throw, so a new page needs its entry before a test can
// ask for it.
int pageOn(const std::string& device, int ipadPage) {
    static const std::map<int, int> phone{{10, 15}, {11, 17}, {12, 19}, {13, 21},
                                          {14, 22}, {15, 24}, {18, 28}};
    return device == "ipad" ? ipadPage : phone.at(ipadPage);
}

// The widest swing seen over one full swing and a little more.
float widestSwing(Story& story, const stage::Node* node) {
    float widest = 0;
    // Looks at every frame because the peak falls somewhere inside the swing, and takes the
    // absolute value so that either side counts. The story's time moves on by about 3.3 s, so
    // checks tied to a moment must come before this call.
    for (int i = 0; i < static_cast<int>(3.3 / FRAME); ++i) {
        story.frames();
        widest = std::max(widest, std::abs(node->getRotation()));
    }
    return widest;
}

// A forward turn drags from right to left, between 80% and 20% of the visible width: on a width of
// 640, from 512 to 128. A back turn runs the same path the other way.
void swipe(Story& story, bool forward) {
    const float w = story.visible().width;
    const Vec2 a(w * 0.8f, 1000), b(w * 0.2f, 1000);
    story.run.h.drag(forward ? a : b, forward ? b : a, 6);
}

float volumeOf(const valdemar_p14* page) {
    // -1 stands for "no channel". It lies outside the 0 to 1 that the volume checks expect, so a
    // lost channel cannot pass for silence.
    float v = -1;
    if (page->channel) page->channel->getVolume(&v);
    return v;
}
} // namespace

TEST(ValdemarP10, ThePendulumSwingsTrailsAdditiveAfterimagesAndCarriesItsPulsingLight) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<valdemar_p10>("valdemar", pageOn(device, 10));
        ASSERT_TRUE(page && page->pendulum && page->arm && page->light);
        EXPECT_FLOAT_EQ(page->light->getDepth(), 20);
        story.seconds(0.6);
        // The light still waits at its scene value here; the pulse begins between 0.6 s and 0.7 s.
        EXPECT_FLOAT_EQ(page->light->getDepth(), 20);
        // From 10, in steps of 1.5; one side of the swing brings it back.
        story.seconds(0.1);
        EXPECT_NE(page->light->getDepth(), 20);
        // The remainder is zero only on the steps 10, 11.5, 13 and so on. The starting 20 is not
        // one of them: 10 divided by 1.5 leaves -0.5, so this also shows that the pulse restarted
        // from 10.
        EXPECT_NEAR(std::remainder(page->light->getDepth() - 10, 1.5f), 0, 0.001f);
        story.seconds(0.8);
        EXPECT_FLOAT_EQ(page->light->getDepth(), 10);
        // The light stands on "lightPH" by the positions of the nodes above it, every frame.
        for (int i = 0; i < 3; ++i) {
            // Three samples, 7 frames apart, catch the light at different points of the movement,
            // so a position set only once would not pass.
            story.frames(7);
            const stage::Node* ph = page->arm->getChildByName("lightPH");
            // Only the placeholder's own offset is multiplied by the two scales; the positions of
            // the arm and of valdemarNode are added as they are, and no rotation enters the sum.
            const Vec2 expected = page->valdemarNode->getPosition() + page->arm->getPosition() +
                                  ph->getPosition() * page->arm->getScale() * page->valdemarNode->getScale();
            EXPECT_NEAR(page->light->getLightPos().x, expected.x, 0.01f);
            EXPECT_NEAR(page->light->getLightPos().y, expected.y, 0.01f);
        }
        // The afterimages: behind the pendulum, additive, fading from 180; about 15 at once.
        int ghosts = 0;
        int brightest = 0;
        for (stage::Node* child : page->arm->getChildren()) {
            auto* ghost = dynamic_cast<stage::Sprite*>(child);
            // The afterimages are sprites under the same arm as the pendulum. The cast drops
            // children of other kinds, and the pendulum itself is left out by its pointer.
            if (!ghost || ghost == page->pendulum) continue;
            ++ghosts;
            brightest = std::max(brightest, static_cast<int>(ghost->getOpacity()));
            EXPECT_LT(ghost->getLocalZOrder(), page->pendulum->getLocalZOrder());
            // Source alpha with ONE adds each ghost's light to what lies behind it, so overlapping
            // ghosts brighten.
            EXPECT_EQ(ghost->getBlendFunc(), (stage::BlendFunc{stage::blend::SRC_ALPHA, stage::blend::ONE}));
            EXPECT_EQ(ghost->getTexture(), page->pendulum->getTexture());
        }
        EXPECT_GE(ghosts, 13);
        EXPECT_LE(ghosts, 17);
        EXPECT_LE(brightest, 180);
        // Above 150 means that one ghost is still close to its starting 180, so new ones keep
        // being made while the old ones fade.
        EXPECT_GT(brightest, 150);
        EXPECT_NEAR(widestSwing(story, page->pendulum), 26, 0.5f);
        // A long drag: the layers stay within their bounds.
        story.run.h.drag(Vec2(300, 100), Vec2(300, 900), 20);
        story.seconds(1);
        auto* container = story.node<ORVParallax2>("pageHolder/parallaxContainer");
        ASSERT_TRUE(container && container->parallaxNode);
        // The bound is 12 on each axis; the extra 0.01 only takes up float rounding.
        EXPECT_LE(std::abs(container->parallaxNode->getPositionX()), 12.01f);
        EXPECT_LE(std::abs(container->parallaxNode->getPositionY()), 12.01f);
    }
}

TEST(ValdemarP11, TheHandsSpiralAndPendulumTurnAndTheLightPulsesByOne) {
    for (const auto& [device, swing] : {std::pair<std::string, float>{"ipad", 26}, {"iphone", 20}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<valdemar_p11>("valdemar", pageOn(device, 11));
        ASSERT_TRUE(page && page->light && page->pendulum);
        const stage::Node* holder = story.node("pageHolder");
        // The starting angles are kept because the scene may place the hands at any hour; only the
        // turn since then is compared.
        const float minute = holder->getChildByName("minuter")->getRotation();
        const float hour = holder->getChildByName("hourer")->getRotation();
        const float spiral = holder->getChildByName("miniSpiral")->getRotation();
        story.seconds(0.5);
        // Half a second gives 180 degrees for the minute hand and 15 for the hour hand, the 12 to
        // 1 of a real clock. The small spiral turns the other way at 90 degrees a second.
        EXPECT_NEAR(holder->getChildByName("minuter")->getRotation() - minute, 180, 4);
        EXPECT_NEAR(holder->getChildByName("hourer")->getRotation() - hour, 15, 0.5f);
        EXPECT_NEAR(holder->getChildByName("miniSpiral")->getRotation() - spiral, -45, 1);
        EXPECT_FLOAT_EQ(page->light->getDepth(), 20);
        // From 10, in steps of 1.
        story.seconds(0.2);
        // This check is what shows that the pulse has begun. With steps of 1 the old value 20 also
        // lies on the grid from 10, so the remainder below could not tell them apart.
        EXPECT_NE(page->light->getDepth(), 20);
        EXPECT_NEAR(std::remainder(page->light->getDepth() - 10, 1.0f), 0, 0.001f);
        story.seconds(0.8);
        EXPECT_FLOAT_EQ(page->light->getDepth(), 10);
        EXPECT_NEAR(widestSwing(story, page->pendulum), swing, 0.5f);
        // Unlike on page 10 no sum is needed: the light takes the placeholder's own position under
        // pageHolder as it stands.
        EXPECT_EQ(page->light->getLightPos(), holder->getChildByName("lightPH")->getPosition());
    }
}

TEST(ValdemarP12, TheFirstTouchPlaysTheClipAndTheSighOnceWhileTheSpiralsTurnAndPulse) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<valdemar_p12>("valdemar", pageOn(device, 12));
        ASSERT_TRUE(page && page->parallaxNode && page->timeline);
        // Only the phone's scene is checked for this: its spirals turn around the middle of the
        // visible area, so the anchor and the position must both be the centre.
        if (device == "iphone") {
            const stage::Node* container = story.node("background/spirals");
            EXPECT_EQ(container->getAnchorPoint(), Vec2(0.5f, 0.5f));
            EXPECT_EQ(container->getPosition(), Vec2(story.visible().width / 2, story.visible().height / 2));
        }
        stage::Node* layer300 = page->parallaxNode->getChildByName("300");
        stage::Node* layer250 = page->parallaxNode->getChildByName("250");
        ASSERT_TRUE(layer300 && layer250);
        const float turned = layer300->getRotation();
        story.seconds(1);
        EXPECT_NEAR(layer300->getRotation() - turned, 87.5f, 2);
        // Both layers read 76 after 1 s. At 3 s "300" is one whole period of 2 s further on and
        // reads 76 again, while "250" is in another part of its 4 s.
        EXPECT_NEAR(layer300->getOpacity(), 76, 6);
        EXPECT_NEAR(layer250->getOpacity(), 76, 6);
        story.seconds(2);
        // "300" pulses every 2 s, "250" holds 159 through the second half of its 4 s.
        EXPECT_NEAR(layer300->getOpacity(), 76, 6);
        EXPECT_NEAR(layer250->getOpacity(), 159, 6);

        // The clip has to be still before the touch, or finding it playing afterwards would prove
        // nothing.
        EXPECT_FALSE(page->timeline->isPlaying());
        story.tap(Vec2(60, 60));
        EXPECT_TRUE(page->timeline->isPlaying());
        EXPECT_EQ(story.plays("fx_valdemar_p12_suspiro"), 1);
        // Long enough for the clip to end, so a clip still running after the next tap could only
        // have been started again by it.
        story.seconds(3);
        story.tap(Vec2(60, 60));
        story.frames(2);
        EXPECT_FALSE(page->timeline->isPlaying());
        EXPECT_EQ(story.plays("fx_valdemar_p12_suspiro"), 1);
    }
}

TEST(ValdemarP13, BothSpiralsTurnBackATurnIn2Seconds) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Story story(device);
        ASSERT_TRUE(story.show<valdemar_p13>("valdemar", device == "ipad" ? 13 : 21));
        story.seconds(0.5);
        // A quarter turn back in half a second makes a full turn in 2 s. The angle is compared as
        // it stands, so this also relies on both spirals starting at 0.
        EXPECT_NEAR(story.node("background/spiral1")->getRotation(), -90, 2);
        EXPECT_NEAR(story.node("background/spiral2")->getRotation(), -90, 2);
    }
}

TEST(ValdemarP14, TheHandsAndEyesFollowTheDragWithinTheirBounds) {
    struct Row {
        std::string device;
        float handX[2], handY[2], valdemarY[2], eyesX[2];
    };
    // Each pair is the lowest and the highest position allowed, in the design space of that
    // device, which is why the two rows share hardly any numbers.
    for (const Row& row : {Row{"ipad", {880, 960}, {733, 861}, {337, 379}, {590.2f, 595}},
                           Row{"iphone", {390, 420}, {800, 861}, {520, 566}, {223, 228}}}) {
        SCOPED_TRACE(row.device);
        Story story(row.device);
        auto* page = story.show<valdemar_p14>("valdemar", pageOn(row.device, 14));
        ASSERT_TRUE(page && page->docHand && page->eyes && page->valdemarHand);
        // Run once on the scene as loaded and again after the long drag. The eyes get 0.001 of
        // slack because their narrow range is worked out in floats.
        auto inside = [&] {
            EXPECT_GE(page->docHand->getPositionX(), row.handX[0]);
            EXPECT_LE(page->docHand->getPositionX(), row.handX[1]);
            EXPECT_GE(page->docHand->getPositionY(), row.handY[0]);
            EXPECT_LE(page->docHand->getPositionY(), row.handY[1]);
            EXPECT_GE(page->valdemarHand->getPositionY(), row.valdemarY[0]);
            EXPECT_LE(page->valdemarHand->getPositionY(), row.valdemarY[1]);
            EXPECT_GE(page->eyes->getPositionX(), row.eyesX[0] - 0.001f);
            EXPECT_LE(page->eyes->getPositionX(), row.eyesX[1] + 0.001f);
        };
        inside();
        // The scene starts every node inside; 30 points right, then 30 up.
        const Vec2 hand = page->docHand->getPosition(), eyes = page->eyes->getPosition();
        const Vec2 theirs = page->valdemarHand->getPosition();
        const float turned = page->valdemarHand->getRotation();
        story.run.h.touchDown(1, hand);
        // A first short move gets the drag going; the measured 30 points start from here.
        story.run.h.touchMove(1, hand + Vec2(6, 0));
        const Vec2 start = page->docHand->getPosition();
        story.run.h.touchMove(1, hand + Vec2(36, 0));
        // The hand follows the finger at a third of its speed: 30 points of drag move it by 10.
        EXPECT_NEAR(page->docHand->getPositionX() - start.x, 10, 0.01f);
        // The eyes move 0.056 for each point the hand moves. The first 6 points of drag moved the
        // hand by 2, giving 0.112, which is taken off; the next 10 give 0.56.
        EXPECT_NEAR(page->eyes->getPositionX() - eyes.x - 2 * 0.056f, 0.56f, 0.01f);
        EXPECT_FLOAT_EQ(page->valdemarHand->getPositionY(), theirs.y);
        const Vec2 before = page->docHand->getPosition();
        const float theirY = page->valdemarHand->getPositionY();
        story.run.h.touchMove(1, hand + Vec2(36, 30));
        EXPECT_NEAR(page->docHand->getPositionY() - before.y, 10, 0.01f);
        // The other hand follows only in height, and at a third of the first hand's move: 10
        // points up become 3.333.
        EXPECT_NEAR(page->valdemarHand->getPositionY() - theirY, 3.333f, 0.01f);
        EXPECT_NE(page->valdemarHand->getRotation(), turned);
        // Far beyond: everything clamps.
        for (int i = 0; i < 10; ++i)
            story.run.h.touchMove(1, hand + Vec2(36 + 100 * i, 30 + 100 * i));
        // The finger ended 936 points right of the hand and 930 above it, so without clamping
        // every position would have passed its upper bound.
        inside();
        story.run.h.touchUp(1, hand + Vec2(936, 930));

        // Both hands at one height: the rotation stays.
        page->docHand->setPositionY(page->valdemarHand->getPositionY());
        const float kept = page->valdemarHand->getRotation();
        page->setAngle();
        EXPECT_EQ(page->valdemarHand->getRotation(), kept);

        // A touch that begins off the hand moves nothing; a cancelled drag leaves no drag behind.
        const Vec2 at = page->docHand->getPosition();
        story.run.h.touchDown(1, Vec2(5, 5));
        story.run.h.touchMove(1, Vec2(100, 100));
        story.run.h.touchUp(1, Vec2(100, 100));
        EXPECT_EQ(page->docHand->getPosition(), at);
        story.run.h.touchDown(1, at);
        story.run.h.touchCancel(1, at);
        // A cancelled touch has to end the drag just as a lifted finger does. The touch that
        // follows has another id and starts off the hand; with the flag still up, its move would
        // pull the hand along.
        EXPECT_FALSE(page->dragging);
        story.run.h.touchDown(2, Vec2(5, 5));
        story.run.h.touchMove(2, Vec2(-100, -100));
        story.run.h.touchUp(2, Vec2(-100, -100));
        EXPECT_EQ(page->docHand->getPosition(), at);
    }
}

TEST(ValdemarP14, TheLoopRisesOnlyWhileTheHandIsDraggedAndDiesSoonAfter) {
    Story story("ipad");
    auto* page = story.show<valdemar_p14>("valdemar", 14);
    ASSERT_TRUE(page && page->channel);
    story.seconds(1);
    EXPECT_FLOAT_EQ(volumeOf(page), 0);
    // Off the hand: still silent.
    story.run.h.drag(Vec2(5, 5), Vec2(300, 300), 30);
    story.seconds(0.2);
    EXPECT_FLOAT_EQ(volumeOf(page), 0);
    // A drag of about 0.8 s brings it to full.
    Vec2 p = page->docHand->getPosition();
    story.run.h.touchDown(1, p);
    // 48 frames at 60 a second make the 0.8 s. The finger goes 3 points left and 3 back in turn,
    // so the hand keeps moving without reaching a bound.
    for (int i = 0; i < 48; ++i) {
        p += Vec2(i % 2 ? 3 : -3, 0);
        story.run.h.touchMove(1, p);
        story.frames();
    }
    EXPECT_FLOAT_EQ(volumeOf(page), 1);
    // The finger is still down but no longer moves. The sound follows the movement, not the touch,
    // so it has to die before the finger lifts.
    story.seconds(0.7);
    EXPECT_FLOAT_EQ(volumeOf(page), 0);
    story.run.h.touchUp(1, p);
}

TEST(ValdemarP15, TheFirstTouchFadesTheDialogInThenTheApparitionOrTheText) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        const bool ipad = device == "ipad";
        Story story(device);
        auto* page = story.show<valdemar_p15>("valdemar", pageOn(device, 15));
        ASSERT_TRUE(page && page->dialogPlaceHolder && page->text);
        // Checked before the indexing below, and fatal, since a shorter list would be read past
        // its end.
        ASSERT_EQ(page->images.size(), 2u);
        stage::Node* mouth = story.node("background/mouthSpine");
        EXPECT_EQ(page->text->getOpacity(), 0);
        EXPECT_EQ(page->dialogPlaceHolder->getOpacity(), 0);
        // Cascading: the skeleton below shows nothing until its view fades in.
        EXPECT_EQ(mouth->getChildren().front()->getDisplayedOpacity(), 0);

        story.tap(Vec2(60, 60));
        EXPECT_EQ(story.plays("fx_valdemar_p15_aparicion"), 1);
        story.seconds(1);
        // Eased in and out: half way at half time.
        EXPECT_NEAR(page->dialogPlaceHolder->getOpacity(), 128, 10);
        story.seconds(1.1);
        EXPECT_EQ(page->dialogPlaceHolder->getOpacity(), 255);
        // The dialog is fully shown by now; another touch must not start the sequence over or play
        // the sound again.
        story.tap(Vec2(60, 60));
        EXPECT_EQ(story.plays("fx_valdemar_p15_aparicion"), 1);

        story.seconds(2.5); // 4.6 s after the tap
        // Only the tablet opens its images to taps, and it has done so by 4.6 s. The phone's stay
        // closed through the whole sequence.
        EXPECT_EQ(page->images[0]->canAnimate, ipad);
        EXPECT_EQ(page->images[1]->canAnimate, ipad);
        story.seconds(2.5); // 7.1 s: half way through the tablet's 5 s, and the phone's 4 s from 4 s
        if (ipad) {
            // Linear: half.
            EXPECT_NEAR(mouth->getOpacity(), 132, 8);
            EXPECT_NEAR(page->text->getOpacity(), 132, 8);
            EXPECT_NEAR(story.node("background/mouth")->getOpacity(), 132, 8);
        } else {
            EXPECT_EQ(mouth->getOpacity(), 0);
            // The phone's text is 3.1 s into its 4 s. A linear fade would stand near 198, so a
            // value above 200 shows that this one is eased.
            EXPECT_GT(page->text->getOpacity(), 200);
            EXPECT_LT(page->text->getOpacity(), 255);
        }
        // 9.6 s after the tap, both fades are over: the phone's ended at 8 s and the tablet's at
        // 9.5 s.
        story.seconds(2.5);
        EXPECT_EQ(page->text->getOpacity(), 255);
        EXPECT_EQ(page->images[0]->canAnimate, ipad);
    }
}

TEST(ValdemarP25Phone, BothImagesAnswerFromTheFirstFrame) {
    Story story("iphone");
    ASSERT_TRUE(story.show<valdemar_p25_iphone>("valdemar", 25));
    for (const char* name : {"pageHolder/mouthSpine", "pageHolder/eyeSpine"}) {
        auto* image = story.node<View_valdemar_P15_images>(name);
        ASSERT_TRUE(image) << name;
        // No time passes and no touch comes before this check. The same view class starts closed
        // on the phone's page 15, so opening it is up to the page.
        EXPECT_TRUE(image->canAnimate) << name;
    }
}

TEST(ValdemarP18, TheFirstForwardTurnTransformsTheZombieAndStaysBackTurnsAlwaysLeave) {
    enum class Before { Nothing, ThreeTaps };
    struct Row {
        std::string device;
        Before before;
        bool forward;
        int swipesToLeave; // 0: the first back swipe leaves
    };
    // The first two rows expect one held turn and then the leaving one. With the zombie already
    // transformed by taps, or with a turn back, the first swipe leaves.
    for (const Row& row : {Row{"ipad", Before::Nothing, true, 2}, Row{"iphone", Before::Nothing, true, 2},
                           Row{"ipad", Before::ThreeTaps, true, 1}, Row{"ipad", Before::Nothing, false, 1}}) {
        SCOPED_TRACE(row.device + (row.before == Before::ThreeTaps ? " after three taps" : "") +
                     (row.forward ? " forward" : " back"));
        Story story(row.device);
        const int number = pageOn(row.device, 18);
        auto* page = story.show<valdemar_p18>("valdemar", number);
        ASSERT_TRUE(page && page->zombie);
        EXPECT_EQ(page->text, nullptr);
        EXPECT_FALSE(page->transformed);
        if (row.before == Before::ThreeTaps) {
            // Three taps, each given 1.5 s to play out, transform the zombie without any page
            // turn.
            for (int i = 0; i < 3; ++i) {
                story.tap(centreOf(skeletonsIn(page->zombie).front()));
                story.seconds(1.5);
            }
            EXPECT_TRUE(page->transformed);
        }
        // Starts at 1 so that only the turns before the leaving one run here: one pass for a value
        // of 2, none for 1.
        for (int i = 1; i < row.swipesToLeave; ++i) {
            swipe(story, row.forward);
            story.seconds(1.2);
            // The held swipe leaves the page number as it was and spends itself on the
            // transformation, after which the zombie is no longer active.
            EXPECT_EQ(story.run.manager()->model->getCurrentPage(), number);
            EXPECT_TRUE(page->transformed);
            EXPECT_FALSE(page->zombie->active);
        }
        swipe(story, row.forward);
        // Gives the page turn time to finish before the number is read: from 18, a forward turn
        // leads to 19 and a back turn to 17.
        story.seconds(3);
        EXPECT_EQ(story.run.manager()->model->getCurrentPage(), number + (row.forward ? 1 : -1));
    }
}
