// The cover's pages, through the page manager and the demo book's scenes.

#include "../StoryFixture.h"
#include "Book/cover/cover_p1.h"
#include "Lighting/ORVMultiLightEffect.h"

#include <set>

#include <gtest/gtest.h>

using orvtest::Story;
using stage::Vec2;

namespace {
// The position is in the parent's space, so it is the parent that converts it to the world point a
// tap needs. The node must therefore already have a parent.
Vec2 centreOf(const stage::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}
} // namespace

TEST(CoverP1, TheCameoPlaysItsClipAndGroanOncePerTapNeverOverlapping) {
    Story story;
    auto* page = story.show<cover_p1>("cover", 1);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->cameo, nullptr);
    story.tap(Vec2(100, 1950)); // outside the cameo
    EXPECT_TRUE(page->canAnimate);
    EXPECT_EQ(page->getNumberOfRunningActions(), 0u);

    // The second round shows that the cameo is armed again after a clip; round also serves as the
    // expected number of plays so far.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        story.tap(centreOf(page->cameo));
        EXPECT_FALSE(page->canAnimate);
        EXPECT_EQ(story.plays("fx_cover_p1_zombie"), round);
        // 45 frames in 0.75 s is 60 frames a second, so the whole clip of 90 frames lasts 1.5 s.
        story.seconds(0.75); // the clip's middle: 45 of its 90 frames
        EXPECT_NEAR(page->cameo->getScale(), 1.25f, 0.02f);
        story.tap(centreOf(page->cameo));
        EXPECT_EQ(story.plays("fx_cover_p1_zombie"), round) << "no overlap";
        // 0.75 + 0.8 = 1.55 s, just past the clip's 1.5 s, so the page must accept taps again and
        // the scale must be back at 1.
        story.seconds(0.8);
        EXPECT_TRUE(page->canAnimate);
        EXPECT_NEAR(page->cameo->getScale(), 1, 0.01f);
        // A replay stops the clone before it: one runs.
        EXPECT_EQ(page->getNumberOfRunningActions(), 1u);
    }
    EXPECT_EQ(story.loads("fx_cover_p1_zombie"), 1) << "loaded once, played per tap";
}

TEST(CoverP1, ThePhonePlaysTheTabletFilesClipOnItsOwnCameo) {
    Story story("iphone");
    auto* page = story.show<cover_p1>("cover", 1);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->cameo, nullptr);
    EXPECT_EQ(page->cameo->getContentSize().width, 217) << "the phone's own cameo";
    story.tap(centreOf(page->cameo));
    story.seconds(0.35); // frame 22: the clip's first turn
    EXPECT_NEAR(page->cameo->getRotation(), -12, 1.5f);
    story.seconds(0.4);
    EXPECT_NEAR(page->cameo->getScale(), 1.25f, 0.02f);
}

TEST(CoverP1, ACoverLeftAloneTurnsToTheNextPageThroughTheManager) {
    Story story;
    ASSERT_NE(story.show<cover_p1>("cover", 1), nullptr);
    // The two waits bracket the automatic turn: still page 1 after 19.3 s, page 2 by 19.7 s, with
    // no touch in between.
    story.seconds(19.3);
    EXPECT_EQ(story.run.manager()->model->getCurrentPage(), 1);
    story.seconds(0.4);
    EXPECT_EQ(story.run.manager()->model->getCurrentChapterName(), "cover");
    EXPECT_EQ(story.run.manager()->model->getCurrentPage(), 2);
}

TEST(CoverP1, TheBackgroundIsLitByItsRowAndFlickersFromTheFirstFrame) {
    Story story;
    auto* page = story.show<cover_p1>("cover", 1);
    ASSERT_NE(page, nullptr);
    ORVMultiLightEffect* light = page->light;
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getLightColor(), stage::Color3B(255, 222, 144));
    EXPECT_EQ(light->getLightCutoffRadius(), 1400);
    EXPECT_FLOAT_EQ(light->getLightHalfRadius(), 0.8f);
    EXPECT_EQ(light->getDepth(), 400);
    EXPECT_EQ(light->getLightPos(), Vec2(768, 1024));
    EXPECT_TRUE(light->isCrackling());
    EXPECT_EQ(light->getParent(), story.node("background"));
    // A set keeps only distinct values, so its size tells how often the brightness really changed.
    std::set<float> seen;
    for (int frame = 0; frame < 30; ++frame) {
        // The 1e-4 margins absorb float rounding at the two ends of the range.
        EXPECT_GE(light->getBrightness(), 0.8f - 1e-4f);
        EXPECT_LE(light->getBrightness(), 1.1f + 1e-4f);
        // The value is taken before the frame is stepped, so the first sample is the brightness
        // the page was shown with. Of the 30 samples, more than 20 must differ.
        seen.insert(light->getBrightness());
        story.frames();
    }
    EXPECT_GT(seen.size(), 20u) << "it flickers from the first frame";
}
