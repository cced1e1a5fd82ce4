// The pages and views of the chapter dorado, through the page manager and the demo book's scenes.

#include "../StoryFixture.h"
#include "Book/dorado/View_dorado_P2_warrior.h"
#include "Book/dorado/View_dorado_P4_dementor.h"
#include "Book/dorado/View_dorado_P5_crow.h"
#include "Book/dorado/dorado_p2.h"
#include "Book/dorado/dorado_p3.h"
#include "Book/dorado/dorado_p4.h"
#include "Book/dorado/dorado_p5.h"
#include "Utils/ORVParallax2.h"
#include "skeleton/Animation.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Skin.h"
#include "stage/core/Device.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/transitions/TransitionScene.h"

#include <gtest/gtest.h>

using orvtest::Story;
using stage::Vec2;

namespace {
// A skeleton with no skin set gives an empty name, so a comparison with dia or noche fails as a
// normal expectation instead of following a null pointer.
std::string skinOf(const View_dorado_P2_warrior* rider) {
    const skeleton::Skin* skin = rider->spine->getSkeleton()->getSkin();
    return skin ? skin->getName() : "";
}
} // namespace

TEST(DoradoP2, PageAndRiderTakeTheSameTouchesForEveryInterval) {
    // Touches at these intervals after the first: the page and the rider lock for 0.5 s each and
    // must accept and refuse together, so day and night never drift apart.
    for (double interval : {0.45, 0.48, 0.5, 0.5 + 1.0 / 60, 0.52, 0.55, 0.6}) {
        SCOPED_TRACE(interval);
        Story story;
        auto* page = story.show<dorado_p2>("dorado", 2);
        ASSERT_NE(page, nullptr);
        auto* rider = story.node<View_dorado_P2_warrior>("background/rider");
        ASSERT_NE(rider, nullptr);
        ASSERT_NE(page->dayBackground, nullptr);
        for (int touch = 0; touch < 6; ++touch) {
            story.run.h.touchDown(1, Vec2(100, 1900));
            // Compared while the finger is still down, straight after both have handled the press,
            // so a touch taken by only one of them shows at once.
            EXPECT_EQ(page->canAnimate, rider->canAnimate) << "touch " << touch;
            story.run.h.touchUp(1, Vec2(100, 1900));
            story.seconds(interval);
        }
        // Lets the last lock run out and the last change finish, so that opacity and skin are read
        // at rest.
        story.seconds(0.6);
        // The day background shows exactly when the rider wears the night's skin... or the day's:
        // whichever, both followed the same touches.
        EXPECT_EQ(page->fadeInNext, rider->isDay);
        const bool dayShown = page->dayBackground->getOpacity() == 255;
        EXPECT_EQ(dayShown, !page->fadeInNext);
        EXPECT_EQ(skinOf(rider), rider->isDay ? "dia" : "noche");
        // Below 0.5 s every second touch falls into the lock: at 0.45 s the touch at 0.45 is
        // refused and the one at 0.9 accepted, so touches 1, 3 and 5 count. From 0.5 s on all six
        // count. An odd and an even number of changes means that both end states are checked.
        EXPECT_EQ(story.plays("fx_dorado_p2_transicionDiaNoche"), interval < 0.5 ? 3 : 6);
    }
}

TEST(DoradoP2, TheRiderChangesSkinATenthOfASecondAfterTheTouch) {
    Story story;
    auto* page = story.show<dorado_p2>("dorado", 2);
    ASSERT_NE(page, nullptr);
    auto* rider = story.node<View_dorado_P2_warrior>("background/rider");
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(skinOf(rider), "dia");
    // Two frames are about 0.033 s, short of the tenth of a second, so the rider must still wear
    // the day's skin; the 0.1 s that follows takes it past the change.
    story.tap(Vec2(768, 1000)); // two frames
    EXPECT_EQ(skinOf(rider), "dia");
    story.seconds(0.1);
    EXPECT_EQ(skinOf(rider), "noche");
    story.seconds(0.2);
    story.tap(Vec2(768, 1000)); // 0.3 s after: refused by both
    // Long enough for a wrongly accepted touch to show: the skin would be back at dia, and the
    // sound counts below would be 2.
    story.seconds(0.5);
    EXPECT_EQ(skinOf(rider), "noche");
    EXPECT_EQ(story.plays("fx_dorado_p2_transicionDiaNoche"), 1);
    EXPECT_EQ(story.plays("fx_dorado_p2_caballero"), 1);
}

TEST(DoradoP3, TheScratchSoundSwellsWhileTheFingerMovesAndFadesAfterIt) {
    Story story;
    auto* page = story.show<dorado_p3>("dorado", 3);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->channel, nullptr);
    const float frame = 1.0f / 60;
    // One tap: the frame after the press raises the volume by one frame's worth; none after.
    story.run.h.touchDown(1, Vec2(768, 1024));
    story.frames();
    // The volume rises by 1.5 a second, so one frame adds 1.5 / 60 = 0.025.
    EXPECT_NEAR(page->volume, 1.5f * frame, 1e-4f);
    story.run.h.touchUp(1, Vec2(768, 1024));
    story.frames(2);
    EXPECT_NEAR(page->volume, 1.5f * frame, 1e-4f) << "held for 0.05 s";
    story.seconds(0.2);
    EXPECT_EQ(page->volume, 0);

    // A scratch of a second: full after about 0.67 s; silent about 0.45 s after it stops.
    story.run.h.touchDown(1, Vec2(500, 1000));
    // The finger moves 10 units before every frame, so the page never sees it rest and the volume
    // climbs without a pause.
    for (int i = 0; i < 60; ++i) {
        story.run.h.touchMove(1, Vec2(500 + i * 10, 1000));
        story.frames();
        // Here 39 frames have run: 39 x 0.025 = 0.975, just under full. The next frame brings it
        // to 40 x 0.025 = 1.
        if (i == 38) {
            EXPECT_LT(page->volume, 1);
        }
        if (i == 39) {
            EXPECT_NEAR(page->volume, 1, 1e-5f) << "full after 40 frames";
        }
    }
    story.run.h.touchUp(1, Vec2(1100, 1000));
    float volume = 0;
    // Reads the volume back from the sound channel, to show that the page's own number really
    // reaches it.
    page->channel->getVolume(&volume);
    EXPECT_EQ(volume, 1);
    story.seconds(0.03);
    EXPECT_EQ(page->volume, 1) << "held while the finger rests under 0.05 s";
    // 0.03 + 0.37 = 0.4 s after the finger stopped, the fade is nearly done but must still be
    // heard; at 0.47 s it must be over. With the 0.05 s hold, the fade itself takes about 0.4 s.
    story.seconds(0.37);
    EXPECT_GT(page->volume, 0);
    story.seconds(0.07);
    EXPECT_EQ(page->volume, 0);
    page->channel->getVolume(&volume);
    EXPECT_EQ(volume, 0);
}

TEST(DoradoP4, TheFirstTouchSlidesByTheVisibleExcessShrinksTheFogAndShakesThePageOnce) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<dorado_p4>("dorado", 4);
        ASSERT_NE(page, nullptr);
        stage::Node* background = story.node("background");
        ASSERT_NE(background, nullptr);
        // The bounding box includes the background's scale, so this is the height that really
        // hangs over the screen on each device, and the distance the slide must cover.
        const float excess = background->getBoundingBox().size.height - story.visible().height;
        // Without an overhang the slide would have nowhere to go and the position checks below
        // would prove nothing.
        ASSERT_GT(excess, 0);
        // The list of vibrations belongs to the Device class and not to a Story, so the iPad's
        // round would otherwise leave its entry for the iPhone's.
        stage::Device::clearVibrations();
        auto* dementor = story.node<View_dorado_P4_dementor>("background/dementor");
        ASSERT_NE(dementor, nullptr);
        story.tap(Vec2(50, 50));
        EXPECT_FALSE(dementor->canAnimate) << "the shadows appear on the same touch";
        EXPECT_EQ(dementor->spine->getCurrent(0)->getAnimation()->getName(), "aparicion");
        EXPECT_EQ(story.plays("fx_dorado_p4_sombra"), 1);
        story.seconds(2.1);
        EXPECT_NEAR(background->getPositionY(), excess, 0.5f);
        EXPECT_NEAR(page->fog->getScale(), 0.5f, 1e-3f);
        // The slide and the fog are done by 2.1 s, but the shake must not have started yet.
        EXPECT_TRUE(stage::Device::getVibrations().empty());
        story.tap(Vec2(50, 50)); // the second touch does nothing
        story.seconds(0.9);
        // The whole list is compared: exactly one vibration, of 0.5.
        EXPECT_EQ(stage::Device::getVibrations(), std::vector<float>{0.5f});
        EXPECT_NE(page->getPosition(), Vec2(0, 0)) << "trembling";
        story.seconds(0.6);
        EXPECT_EQ(page->getPosition(), Vec2(0, 0)) << "back at its base";
        EXPECT_NEAR(background->getPositionY(), excess, 0.5f);
        // The counts taken at the end cover the second tap as well: it must have added neither a
        // sound nor a vibration.
        EXPECT_EQ(story.plays("fx_dorado_p4_sombra"), 1);
        EXPECT_EQ(stage::Device::getVibrations().size(), 1u);
    }
}

TEST(DoradoP5, TheParallaxFloorDiffersByDeviceAndTheForwardTurnFades) {
    // Only the lower limit depends on the device; the other three are checked against the same
    // values on both.
    for (const auto& [device, floor] : {std::pair<const char*, float>{"ipad", -80}, {"iphone", -60}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<dorado_p5>("dorado", 5);
        ASSERT_NE(page, nullptr);
        auto* parallax = story.node<ORVParallax2>("parallaxContainer");
        ASSERT_NE(parallax, nullptr);
        ASSERT_NE(parallax->parallaxNode, nullptr);
        EXPECT_EQ(parallax->maxBottom, floor);
        EXPECT_EQ(parallax->maxTop, 40);
        EXPECT_EQ(parallax->maxLeft, -40);
        EXPECT_EQ(parallax->maxRight, 40);
        EXPECT_EQ(parallax->parallaxNode->getChildrenCount(), 10u);
        // Comparing the two conditions checks both directions: the phone's page must have no text,
        // and the tablet's must have one.
        EXPECT_EQ(page->text == nullptr, std::string(device) == "iphone");
        page->turnForwardPage();
        story.frames();
        // One frame after the turn the running scene must be the fade itself, so the cast is made
        // while the transition is still under way.
        EXPECT_NE(dynamic_cast<stage::TransitionFade*>(stage::Director::getInstance()->getRunningScene()),
                  nullptr);
    }
}

TEST(DoradoP5, TwoRavenFlightsBringItBackAsItWasAndEveryCroakIsOneOfThree) {
    Story story;
    ASSERT_NE(story.show<dorado_p5>("dorado", 5), nullptr);
    auto* parallax = story.node<ORVParallax2>("parallaxContainer");
    auto* crow = story.node<View_dorado_P5_crow>("crow", parallax->parallaxNode);
    ASSERT_NE(crow, nullptr);
    ASSERT_NE(crow->spine, nullptr);
    EXPECT_EQ(crow->leftPosition, Vec2(-600, 150));
    story.seconds(1.5); // landed
    // Taken after the landing, because the position and scale at rest are what two flights must
    // restore exactly.
    const Vec2 start = crow->spine->getPosition();
    const float scaleX = crow->spine->getScaleX();
    // Worked out anew for each tap, since after the first flight the raven sits elsewhere. The box
    // is in the space of the crow view, which converts its middle to a world point.
    auto onRaven = [&] {
        const stage::Rect box = crow->spine->getBoundingBox();
        return crow->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
    };
    story.tap(onRaven());
    EXPECT_FALSE(crow->canAnimate);
    EXPECT_EQ(story.plays("fx_dorado_p5_cuervoDerechaIzquierda"), 1);
    // Together the two waits bracket the landing: still in the air after 3.8 s, perched and armed
    // again 0.2 s later.
    story.seconds(3.8);
    EXPECT_FALSE(crow->canAnimate) << "still flying";
    story.seconds(0.2);
    EXPECT_TRUE(crow->canAnimate);
    EXPECT_TRUE(crow->onLeft);
    EXPECT_EQ(crow->spine->getPosition(), Vec2(-600, 150));
    // The sign of the horizontal scale is turned, which mirrors the raven without changing its
    // size; the second flight must turn it back.
    EXPECT_EQ(crow->spine->getScaleX(), -scaleX);
    story.tap(onRaven());
    EXPECT_EQ(story.plays("fx_dorado_p5_cuervoIzquierdaDerecha"), 1);
    story.seconds(4.2);
    EXPECT_FALSE(crow->onLeft);
    EXPECT_EQ(crow->spine->getPosition(), start);
    EXPECT_EQ(crow->spine->getScaleX(), scaleX) << "facing as it did when the page opened";
    EXPECT_EQ(crow->spine->getScaleY(), 1);

    // Croaks only from the flights' events, each one of the three loaded once.
    int croaks = 0;
    // The names are matched by their beginning, so a croak with an unexpected ending is still
    // counted and then fails the check inside the loop.
    for (const std::string& name : story.played())
        if (name.rfind("fx_dorado_p5_graznido", 0) == 0) {
            ++croaks;
            EXPECT_TRUE(name == "fx_dorado_p5_graznido1" || name == "fx_dorado_p5_graznido2" ||
                        name == "fx_dorado_p5_graznido3")
                << name;
        }
    EXPECT_GT(croaks, 2);
    for (const char* name : {"fx_dorado_p5_graznido1", "fx_dorado_p5_graznido2", "fx_dorado_p5_graznido3"})
        EXPECT_EQ(story.loads(name), 1) << name << ": the second entry under the parallax does not reload";
    const int before = croaks;
    story.seconds(5); // perched: no croak
    // played() still holds the croaks of both flights, so the count starts from zero over the
    // whole list and must come to the same total.
    croaks = 0;
    for (const std::string& name : story.played())
        croaks += name.rfind("fx_dorado_p5_graznido", 0) == 0;
    EXPECT_EQ(croaks, before);
}
