// The walkers of amontillado p15 and the chained Fortunato of p18, on their real page scenes
// with their readers registered (their pages come later and register them then).

#include "Book/amontillado/View_amontillado_P15_characters.h"
#include "Book/amontillado/AmontilladoReactions.h"
#include "Book/amontillado/View_amontillado_P18_fortunato.h"
#include "AmontilladoStory.h"
#include "Pages/ORVReaders.h"
#include "skeleton/Bone.h"

#include <gtest/gtest.h>

using orvtest::durationOf;
using orvtest::playing;
using orvtest::Story;
using stage::Vec2;

namespace {
// The world point at the middle of a skeleton's box, shifted by `by` in its view's space.
Vec2 worldInside(const stage::Node* view, const skeleton::SkeletonAnimation* spine, const Vec2& by = Vec2()) {
    const stage::Rect box = spine->getBoundingBox();
    return view->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()) + by);
}
} // namespace

TEST(AmontilladoP15, TheWalkerCrossesAtConstantSpeedWithItsTorchBelowTheBone) {
    for (const auto& [device, page, widths] :
         {std::tuple{"ipad", 15, 2.25f}, std::tuple{"iphone", 17, 3.0f}}) {
        SCOPED_TRACE(device);
        Story story(device);
        ORVReaders::add<View_amontillado_P15_characters>();
        ASSERT_NE(story.show<stage::Node>("amontillado", page), nullptr);
        auto* walker = story.node<View_amontillado_P15_characters>("background/fortunatoSpine");
        ASSERT_NE(walker, nullptr);
        ASSERT_NE(walker->spine, nullptr);
        ASSERT_NE(walker->fire, nullptr);
        ASSERT_NE(walker->refBone, nullptr);
        EXPECT_EQ(playing(walker->spine, 0), "caminar");
        EXPECT_EQ(playing(walker->spine, 1), "reposo");

        const float speed = story.visible().width * widths / View_amontillado_P15_characters::WALK_SECONDS;
        const float frame = speed / 60;
        const float start = walker->getPositionX(); // the walk steps from the next frame on
        // Every frame for a while, also through the walk cycle: the torch 13 points below the bone.
        float lowest = 1e9f, highest = -1e9f;
        for (int i = 0; i < 90; ++i) {
            story.frames();
            EXPECT_FLOAT_EQ(walker->fire->getPositionX(), walker->refBone->getWorldX());
            EXPECT_FLOAT_EQ(walker->fire->getPositionY(), walker->refBone->getWorldY() - 13);
            lowest = std::min(lowest, walker->fire->getPositionY());
            highest = std::max(highest, walker->fire->getPositionY());
        }
        EXPECT_GT(highest - lowest, 10) << "the walk cycle carries the torch up and down";

        // A tap on him changes nothing on screen.
        story.tap(worldInside(walker, walker->spine));
        EXPECT_FALSE(walker->canAnimate);
        EXPECT_EQ(playing(walker->spine, 0), "caminar");

        // Constant speed: as far in each stretch of the walk as its time gives.
        const float at3 = walker->getPositionX();
        story.seconds(13);
        EXPECT_NEAR(walker->getPositionX() - at3, speed * 13, frame);
        story.seconds(20);
        EXPECT_NEAR(walker->getPositionX() - start, speed * 32, 0.01f) << "the end of the walk";
        EXPECT_EQ(playing(walker->spine, 0), "caminar");
    }
}

TEST(AmontilladoP15, AWalkerWhoseSkeletonIsMissingStillWalks) {
    Story story;
    ORVReaders::add<View_amontillado_P15_characters>();
    ASSERT_NE(
        orvtest::showFixture<stage::Node>(story, 15, "p15_walker_without_skeleton.csb"),
        nullptr);
    auto* walker = story.node<View_amontillado_P15_characters>("nobody");
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->spine, nullptr);
    EXPECT_EQ(walker->refBone, nullptr);
    EXPECT_TRUE(story.logs().contains("no skeleton 'spine_amontillado_p15_nobody'"));
    stage::Node* fire = story.node("nobody/fire");
    ASSERT_NE(fire, nullptr);
    const Vec2 firePlace = fire->getPosition();
    const float before = walker->getPositionX();
    story.tap(Vec2(500, 500));
    story.seconds(2);
    EXPECT_GT(walker->getPositionX(), before);
    EXPECT_EQ(fire->getPosition(), firePlace) << "nothing places the torch";
    EXPECT_TRUE(walker->canAnimate);
}

TEST(AmontilladoP18, TheChainsSoundWithEveryIdleLoopAndATapOnHimJerksBothSkeletons) {
    const std::string chains = "fx_amontillado_p18_encadenado";
    for (const auto& [device, page] : {std::pair{"ipad", 18}, std::pair{"iphone", 21}}) {
        SCOPED_TRACE(device);
        Story story(device);
        ORVReaders::add<View_amontillado_P18_fortunato>();
        ASSERT_NE(story.show<stage::Node>("amontillado", page), nullptr);
        auto* chained = story.node<View_amontillado_P18_fortunato>("chained");
        ASSERT_NE(chained, nullptr);
        ASSERT_NE(chained->spine, nullptr);
        ASSERT_NE(chained->shadow, nullptr);
        EXPECT_EQ(playing(chained->spine), "reposo");
        EXPECT_EQ(playing(chained->shadow), "reposo");
        const float tap = durationOf(chained->spine, "tap");
        const float idle = durationOf(chained->spine, "reposo");
        ASSERT_GT(tap, 0.6f);
        ASSERT_GT(idle, 1);

        // Once as the page shows, then once at the end of every idle loop.
        EXPECT_EQ(story.plays(chains), 1);
        story.seconds(idle - 2.0 / 60);
        EXPECT_EQ(story.plays(chains), 1);
        story.seconds(4.0 / 60);
        EXPECT_EQ(story.plays(chains), 2);

        // On the shadow beside him: outside his box, so nothing happens.
        const stage::Rect him = chained->spine->getBoundingBox();
        const stage::Rect shadow = chained->shadow->getBoundingBox();
        ASSERT_GT(shadow.getMaxX(), him.getMaxX() + 20) << "the shadow reaches past him";
        story.tap(chained->convertToWorldSpace(Vec2((him.getMaxX() + shadow.getMaxX()) / 2, shadow.getMidY())));
        EXPECT_TRUE(chained->canAnimate);
        EXPECT_EQ(playing(chained->spine), "reposo");
        EXPECT_EQ(story.plays(chains + "_tap"), 0);

        // On him: the tap sound and "tap" on both at once; the chains as the idle takes over, a mix
        // before the end of "tap"; the chains again and the re-arm when that idle has come round.
        story.run.h.touchDown(1, worldInside(chained, chained->spine));
        EXPECT_EQ(story.plays(chains + "_tap"), 1);
        story.frames();
        story.run.h.touchUp(1, worldInside(chained, chained->spine));
        EXPECT_FALSE(chained->canAnimate);
        EXPECT_EQ(playing(chained->spine), "tap");
        EXPECT_EQ(playing(chained->shadow), "tap");
        story.tap(worldInside(chained, chained->spine)); // busy: nothing
        EXPECT_EQ(story.plays(chains + "_tap"), 1);
        EXPECT_EQ(playing(chained->spine), "tap");
        const int before = story.plays(chains);
        const double handOver = tap - AmontilladoReactions::MIX_SECONDS;
        story.seconds(handOver - 5.0 / 60);
        EXPECT_EQ(story.plays(chains), before);
        story.seconds(4.0 / 60);
        EXPECT_EQ(playing(chained->spine), "reposo");
        EXPECT_EQ(playing(chained->shadow), "reposo");
        EXPECT_EQ(story.plays(chains), before + 1);
        EXPECT_FALSE(chained->canAnimate);
        story.seconds(idle - 4.0 / 60);
        EXPECT_FALSE(chained->canAnimate);
        EXPECT_EQ(story.plays(chains), before + 1);
        story.seconds(4.0 / 60);
        EXPECT_TRUE(chained->canAnimate);
        EXPECT_EQ(story.plays(chains), before + 2);
        story.seconds(idle);
        EXPECT_EQ(story.plays(chains), before + 3) << "and with every loop after";
    }
}
