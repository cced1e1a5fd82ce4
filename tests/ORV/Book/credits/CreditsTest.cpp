// The credits' pages, through the page manager and the demo book's scenes.

#include "../StoryFixture.h"
#include "Book/alone/alone_p3.h"
#include "Book/credits/credits_p1.h"
#include "Book/credits/credits_p2.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Pages/ORVPageControls.h"
#include "SharedConstants.h"
#include "Utils/ORVAppsLinks.h"
#include "Utils/ORVClippingNode.h"
#include "Utils/ORVMask.h"
#include "Utils/ORVParallax2.h"
#include "Utils/ORVScroll.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Sprite.h"

#include <gtest/gtest.h>

using orvtest::Story;
using stage::Vec2;

TEST(CreditsP1, TheCreditsRiseFromBelowTheScreenToTwiceItsHeightIn34s) {
    Story story;
    auto* page = story.show<credits_p1>("credits", 1);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->textPH, nullptr);
    const float h = story.visible().height;
    EXPECT_EQ(page->text->getParent(), page->textPH);
    // The start lies 0.75 of a screen height below zero and the end at 2, a way of 2.75 heights.
    // At 2 heights in 25 s, that takes 25 x 2.75 / 2 = 34.375 s.
    EXPECT_NEAR(page->textPH->getPositionY(), -0.75f * h, 1);
    story.seconds(34.2);
    // At 34.2 s the rise still has about 0.175 s to go, so the text must be more than one unit
    // short of its end; at 34.5 s it must have arrived.
    EXPECT_LT(page->textPH->getPositionY(), 2 * h - 1);
    story.seconds(0.3); // 25 x (1 + 0.375) = 34.375 s
    EXPECT_FLOAT_EQ(page->textPH->getPositionY(), 2 * h);
    // Three more seconds show that the text rests at the end and neither passes it nor starts
    // over.
    story.seconds(3);
    EXPECT_FLOAT_EQ(page->textPH->getPositionY(), 2 * h);
}

TEST(CreditsP1, AStillTouchOrACancelStopsTheRiseAndItResumesWithinTwoFrames) {
    Story story;
    auto* page = story.show<credits_p1>("credits", 1);
    ASSERT_NE(page, nullptr);
    story.seconds(5);
    // Both endings run on the same page, so the second round stops a rise that has already been
    // resumed once.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "lifted");
        story.run.h.touchDown(1, Vec2(300, 1000));
        // Read right after the press and before another frame runs, so the exact comparison below
        // fails if even one frame still moves the text.
        const float held = page->textPH->getPositionY();
        story.frames(10);
        EXPECT_EQ(page->textPH->getPositionY(), held) << "stopped at once";
        if (cancel)
            story.run.h.touchCancel(1, Vec2(300, 1000));
        else
            story.run.h.touchUp(1, Vec2(300, 1000));
        // The release only marks the page as settling; the flag must be cleared within the next
        // two frames, and the text must have moved up ten frames later.
        EXPECT_TRUE(page->settling);
        story.frames(2);
        EXPECT_FALSE(page->settling);
        story.frames(10);
        EXPECT_GT(page->textPH->getPositionY(), held) << "rising again";
    }
}

TEST(CreditsP1, ADragStaysWithinItsBoundsAndTheRiseFollowsItsGlide) {
    Story story;
    auto* page = story.show<credits_p1>("credits", 1);
    ASSERT_NE(page, nullptr);
    story.seconds(2);
    // In 2 s the text rises only about 2 x 2 / 25 = 0.16 of a screen height, so a drag of 1700
    // units down would carry it well past its start if minY did not hold it.
    story.run.h.drag(Vec2(300, 1800), Vec2(300, 100), 30); // down: the text cannot go below its start
    EXPECT_GE(page->textPH->getPositionY(), page->minY);
    // 1900 units in only 10 steps leave the text gliding after the release. Five seconds later it
    // must still be within maxY, and settling must be over.
    story.run.h.drag(Vec2(300, 100), Vec2(300, 2000), 10); // a flick up
    story.seconds(5);
    EXPECT_LE(page->textPH->getPositionY(), page->maxY);
    EXPECT_FALSE(page->settling);
}

TEST(CreditsP1, ThePendulumSwingsWithAlternatingSoundsAndItsLightPulsesBackToItsDepth) {
    Story story;
    auto* page = story.show<credits_p1>("credits", 1);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->light, nullptr);
    EXPECT_EQ(page->light->getBrightness(), 10);
    EXPECT_EQ(page->light->getLightCutoffRadius(), 500);
    // Between pulses the depth is back at 10; in the middle of a half swing it is up.
    story.seconds(0.85);
    // Each round lasts one half swing of 2.04 s and looks at it twice: 0.85 s in, where the depth
    // is at rest, and 1.05 s in, near the middle, where it is raised.
    for (int pulse = 0; pulse < 4; ++pulse) {
        SCOPED_TRACE(pulse);
        EXPECT_FLOAT_EQ(page->depth, 10);
        story.seconds(0.2);
        EXPECT_GT(page->depth, 10);
        // The light must carry the page's own depth value, not merely a raised one.
        EXPECT_FLOAT_EQ(page->light->getDepth(), page->depth);
        // The 0.2 s already run is taken off, so every round starts at the same point of its half
        // swing and the samples do not drift.
        story.seconds(2.04 - 0.2);
    }
    // 9 s: a sound at the start of every half swing of 2.04 s, left to right and back in turn.
    const std::string lr = "fx_valdemar_p3_pendulo-izquierdaDerecha",
                      rl = "fx_valdemar_p3_pendulo-derechaIzquierda";
    // The test has run 0.85 + 4 x 2.04 = 9.01 s. Half swings start at 0, 2.04, 4.08, 6.12 and 8.16
    // s, which makes five sounds, the fifth left to right again. The whole list is compared, so
    // any other sound played here fails it too.
    EXPECT_EQ(story.played(), (std::vector<std::string>{lr, rl, lr, rl, lr}));
}

TEST(CreditsP1, TheScrollerLeftOnTheCreditsDoesNothingOnTheNextPage) {
    Story story;
    auto* page = story.show<credits_p1>("credits", 1);
    ASSERT_NE(page, nullptr);
    // Only four steps for 1700 units, so the scroller is still moving the credits when the page is
    // replaced below.
    story.run.h.drag(Vec2(300, 200), Vec2(300, 1900), 4); // a flick: the credits glide
    // The next page updates the scroller before it sets a target of its own.
    ASSERT_NE(story.show<alone_p3>("alone", 3), nullptr);
    // These two seconds give a leftover glide time to act. The check then goes through the shared
    // scroller and not through page, which has been replaced.
    story.seconds(2);
    EXPECT_EQ(ORVScroll::sharedORVScroll()->getTarget(), nullptr);
}

TEST(CreditsP2, EachButtonOpensItsLinkAsTheFingerGoesDown) {
    for (const char* language : {"en", "es"}) {
        SCOPED_TRACE(language);
        Story story;
        // The language is set before the page is shown, and each language gets a Story of its own,
        // so no opened link carries over to the next round.
        story.run.manager()->model->setLanguage(language);
        ASSERT_NE(story.show<credits_p2>("credits", 2), nullptr);
        const std::string blog =
            std::string(language) == "es" ? sharedConstants.newsBlogLinkEs : sharedConstants.newsBlogLinkEn;
        // The order must match the button names in the loop below, since the two lists are
        // compared entry by entry.
        const std::vector<std::string> expected = {
            ORVAppsLinks::getLink("zandu1"), ORVAppsLinks::getLink("zandu2"), sharedConstants.twitterLink,
            sharedConstants.facebookLink,    sharedConstants.pinterestLink,   blog};
        std::vector<std::string> opened;
        for (const char* name : {"wend1", "wend2", "tw", "fb", "pi", "tb"}) {
            stage::Node* button = story.node(std::string("background/") + name);
            ASSERT_NE(button, nullptr) << name;
            const Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
            story.run.h.touchDown(1, at);
            // opened still holds the list from the previous button, so one more entry at this
            // point proves that the press alone opened the link.
            EXPECT_EQ(story.run.h.openedURLs().size(), opened.size() + 1) << name << ": before the release";
            story.run.h.touchUp(1, at);
            // Read again after the release: a link opened a second time by the release would stay
            // in the list and fail the final comparison.
            opened = story.run.h.openedURLs();
            story.seconds(0.5);
        }
        EXPECT_EQ(opened, expected);
    }
}

TEST(CreditsP2, TheCandlesBurnAtHalfTheirColourUnderOneFlickeringLight) {
    Story story;
    ASSERT_NE(story.show<credits_p2>("credits", 2), nullptr);
    // The lookup goes down in stages, because the mask and the parallax keep their content under
    // an inner node: first the mask, then the parallax inside its clippingNode, then the candles
    // inside the parallaxNode.
    auto* mask = story.node<ORVMask>("background/maskContainer");
    ASSERT_NE(mask, nullptr);
    auto* parallax = story.node<ORVParallax2>("parallaxContainer", mask->clippingNode);
    ASSERT_NE(parallax, nullptr);
    // A fresh system from the same particle file supplies the undimmed colour, so the test holds
    // no colour values of its own and follows changes to the file.
    stage::ParticleSystem* reference = stage::ParticleSystem::create("Particles/credits_p2_candle.plist");
    ASSERT_NE(reference, nullptr);
    const stage::Color4F full = reference->getStartColor();
    for (const char* name : {"wend/candle1", "wend/candle2"}) {
        auto* candle = story.node<stage::ParticleSystem>(name, parallax->parallaxNode);
        ASSERT_NE(candle, nullptr) << name;
        const stage::Color4F c = candle->getStartColor();
        EXPECT_FLOAT_EQ(c.r, full.r / 2);
        EXPECT_FLOAT_EQ(c.g, full.g / 2);
        EXPECT_FLOAT_EQ(c.b, full.b / 2);
        // Alpha is halved along with the three colour channels.
        EXPECT_FLOAT_EQ(c.a, full.a / 2);
    }
}

TEST(CreditsP2, OnThePhoneTheTextMovesIntoItsHolder) {
    Story story("iphone");
    auto* page = story.show<credits_p2>("credits", 2);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->text, nullptr);
    // The text must hang under the holder itself and not merely be placed over it.
    EXPECT_EQ(page->text->getParent(), story.node("background/textPH"));
}
