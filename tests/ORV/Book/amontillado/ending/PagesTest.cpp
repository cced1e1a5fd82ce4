// Amontillado's pages 16 to 22 through the page manager and the demo book's scenes, on both
// devices where they differ.

#include "Book/amontillado/amontillado_p16.h"
#include "Book/amontillado/amontillado_p17.h"
#include "Book/amontillado/amontillado_p19.h"
#include "Book/amontillado/amontillado_p20.h"
#include "Book/amontillado/amontillado_p21.h"
#include "Book/amontillado/amontillado_p22.h"
#include "Ending.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVAudioManager.h"
#include "Utils/ORVParallax2.h"
#include "stage/base/Random.h"
#include "stage/core/Device.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/ParallaxNode.h"

#include <gtest/gtest.h>

using orvtest::Story;
using stage::Vec2;

namespace {
// One frame at 60 frames a second, used to turn a speed into the size of one step: 400 units a
// second is about 6.7 a frame.
constexpr float FRAME = 1.0f / 60;

// The clip's length in seconds, from the scene file.
float clipSeconds(const std::string& path, const std::string& clip) {
    // EXPECT is used here because ASSERT returns without a value, which a function returning float
    // does not allow. A null timeline is therefore recorded as a failure and handled again below.
    stage::Timeline* timeline = stage::SceneLoader::createTimeline(path);
    EXPECT_NE(timeline, nullptr) << path;
    // The clip has to be started before its start and end frames are read. An unknown clip name
    // returns 0 without recording a failure, so a caller that depends on the length has to check
    // it.
    if (!timeline || !timeline->play(clip, false)) return 0;
    // The frames are counted at 60 a second: a clip from frame 30 to frame 75 gives 45 / 60 = 0.75
    // s.
    return (timeline->getEndFrame() - timeline->getStartFrame()) / 60.0f;
}

const char* const RAT = "ORV/assets/ipad/amontillado/p16/prefabs/View_amontillado_P16_rat.csb";
const char* const CARD = "ORV/assets/ipad/amontillado/p19/prefabs/View_amontillado_P19_card.csb";
} // namespace

TEST(AmontilladoP16, TheRatRunsOnceAtATimeInTheFullLayoutOnly) {
    // The same layout has a different page number on each device, so each pair names both.
    // SCOPED_TRACE adds the device to any failure message from inside the loop.
    for (const auto& [device, number] : {std::pair{"ipad", 16}, std::pair{"iphone", 18}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<amontillado_p16>("amontillado", number);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->ratRect, nullptr);
        ASSERT_NE(page->ratTimeline, nullptr);
        const Vec2 rat = page->ratRect->getPosition();
        story.tap(rat);
        EXPECT_FALSE(page->canAnimate);
        EXPECT_EQ(story.plays("fx_amontillado_p16_rata"), 1);
        // The second tap has to fall inside the clip, so this holds only while the clip is longer
        // than 0.3 s. The sound count staying at 1 shows that the tap was ignored.
        story.seconds(0.3);
        story.tap(rat); // during the clip
        EXPECT_EQ(story.plays("fx_amontillado_p16_rata"), 1);
        // A whole clip length on top of the 0.3 s already spent, so the clip is over by 0.3 s
        // whatever its length, and the next tap has to count.
        story.seconds(clipSeconds(RAT, "animation"));
        EXPECT_TRUE(page->canAnimate);
        story.tap(rat);
        EXPECT_EQ(story.plays("fx_amontillado_p16_rata"), 2);
    }
    // The phone's reduced layout: no rat, no lamp on an arc, the text light all the same.
    Story story("iphone");
    auto* page = story.show<amontillado_p16>("amontillado", 19);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ratRect, nullptr);
    EXPECT_EQ(page->ratTimeline, nullptr);
    EXPECT_EQ(page->fx, nullptr);
    // The count is of loads, not plays: without the rat its sound is not even asked for.
    EXPECT_EQ(story.loads("fx_amontillado_p16_rata"), 0);
    ASSERT_NE(page->textLight, nullptr);
    // With no rat to hit, the flag stays up and no sound at all is recorded for this story.
    story.tap(Vec2(167, 166));
    EXPECT_TRUE(page->canAnimate);
    EXPECT_TRUE(story.played().empty());
}

TEST(AmontilladoP16, TheTextLightGlidesToANewTouchFollowsTheFingerAndRisesWhileItIsDown) {
    Story story;
    auto* page = story.show<amontillado_p16>("amontillado", 16);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->textLight, nullptr);
    ASSERT_NE(page->lightPlaceHolder, nullptr);
    EXPECT_EQ(page->textLight->getDepth(), 0);
    auto& h = story.run.h;

    // Away from the light: a 0.2 s glide that ignores moves, then it follows.
    const Vec2 start = page->lightPlaceHolder->getPosition();
    // The touch lands away from the light, which starts the glide. One frame is enough for
    // canFollow to drop.
    h.touchDown(1, Vec2(300, 600));
    story.frames();
    EXPECT_FALSE(page->canFollow);
    // This move comes during the glide and has to be lost, not stored. The check after the glide
    // expects (300, 600), the point of the touch, and not (1200, 1800).
    h.touchMove(1, Vec2(1200, 1800));
    story.frames();
    EXPECT_NE(page->lightPlaceHolder->getPosition(), Vec2(1200, 1800));
    story.seconds(0.2);
    EXPECT_TRUE(page->canFollow);
    EXPECT_EQ(page->lightPlaceHolder->getPosition(), Vec2(300, 600)) << "from " << start.x;
    // Now that canFollow is set, a move is taken over within one frame, and the light itself has
    // to be at the same place as its placeholder.
    h.touchMove(1, Vec2(400, 650));
    story.frames();
    EXPECT_EQ(page->lightPlaceHolder->getPosition(), Vec2(400, 650));
    EXPECT_EQ(page->textLight->getLightPos(), Vec2(400, 650));

    // Held: up at 400 a second to about 180 (one step past at most).
    story.seconds(0.25 - 0.2 - 2 * FRAME);
    EXPECT_NEAR(page->textLight->getDepth(), 100, 400 * FRAME + 1e-3f);
    // A further second would add 400 if nothing stopped the rise. The depth has to end from 180 up
    // to, but not including, 186.7, since the last step may start just below the limit.
    story.seconds(1);
    EXPECT_GE(page->textLight->getDepth(), 180);
    EXPECT_LT(page->textLight->getDepth(), 180 + 400 * FRAME);
    // Lifted: down at 110 a second to about 0.
    const float top = page->textLight->getDepth();
    h.touchUp(1, Vec2(400, 650));
    story.seconds(1);
    // After 1 s the depth is 110 lower, between about 70 and 77, so it has not reached the bottom
    // yet. One step down is 110 / 60, about 1.8.
    EXPECT_NEAR(page->textLight->getDepth(), top - 110, 110 * FRAME + 1e-3f);
    // The remaining 77 at most take 0.7 s, so this second reaches the bottom. The last step may
    // pass 0 by less than 1.8, which is why a slightly negative depth is accepted.
    story.seconds(1);
    EXPECT_LE(page->textLight->getDepth(), 0);
    EXPECT_GT(page->textLight->getDepth(), -110 * FRAME);

    // Exactly on the light: it follows at once.
    h.touchDown(1, Vec2(400, 650));
    story.frames();
    EXPECT_TRUE(page->canFollow);
    h.touchMove(1, Vec2(900, 300));
    story.frames();
    EXPECT_EQ(page->lightPlaceHolder->getPosition(), Vec2(900, 300));
    h.touchUp(1, Vec2(900, 300));
    story.frames();
    EXPECT_FALSE(page->touching);
}

TEST(AmontilladoP17, TheFirstTapThrowsBothChainsChangesTheMusicAndVibratesTwice) {
    // Page 17 on the tablet and page 20 on the phone run the same class with the same expected
    // offsets.
    for (const auto& [device, number] : {std::pair{"ipad", 17}, std::pair{"iphone", 20}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<amontillado_p17>("amontillado", number);
        ASSERT_NE(page, nullptr);
        stage::Node* chain1 = story.node("background/chain1");
        stage::Node* chain2 = story.node("background/chain2");
        ASSERT_NE(chain1, nullptr);
        ASSERT_NE(chain2, nullptr);
        // The end positions are checked as offsets from these, so they have to be read before the
        // touch.
        const Vec2 from1 = chain1->getPosition(), from2 = chain2->getPosition();
        ORVAudioManager* audio = ORVAudioManager::sharedORVAudioManager();
        story.seconds(1.1); // the music is in
        // The parameter must differ from 6 beforehand, or the later check for 6 would pass without
        // the tap having changed anything.
        EXPECT_NE(audio->getParameterValue("track_amontillado"), 6);
        // The vibrations are recorded on the device class and not in the story, so those of an
        // earlier loop pass or test would still be counted.
        stage::Device::clearVibrations();

        // The finger only goes down and no time is run before the checks: both chain sounds and
        // the first vibration belong to the touch itself, although the second chain moves later.
        story.run.h.touchDown(1, Vec2(50, 80));
        EXPECT_EQ(story.plays("fx_amontillado_p17_cadena1"), 1);
        EXPECT_EQ(story.plays("fx_amontillado_p17_cadena2"), 1);
        EXPECT_EQ(stage::Device::getVibrations(), std::vector<float>{0.5f});
        story.run.h.touchUp(1, Vec2(50, 80));
        story.seconds(0.5);
        EXPECT_NE(chain1->getPosition(), from1);
        EXPECT_EQ(chain2->getPosition(), from2) << "the second chain waits 1 s";
        // The music is turned down while the chains are heard; half a second after the touch it is
        // already below full volume.
        EXPECT_LT(audio->getMusicVolume(), 1);
        // This brings the time to 1.05 s, still one vibration. The 0.1 s below brings it to 1.15
        // s, so the two checks enclose the second vibration at 1.1 s.
        story.seconds(0.55);
        EXPECT_EQ(stage::Device::getVibrations().size(), 1u);
        story.seconds(0.1);
        EXPECT_EQ(stage::Device::getVibrations().size(), 2u) << "the second at 1.1 s";
        EXPECT_EQ(audio->getParameterValue("track_amontillado"), 6);
        // About 2.15 s after the touch both chains are at rest, and the offsets are exact up to
        // float rounding: the first goes 1960 to the left, the second 1708 to the right.
        story.seconds(1);
        EXPECT_NEAR(chain1->getPositionX(), from1.x - 1960, 1e-2f);
        EXPECT_NEAR(chain1->getPositionY(), from1.y - 9, 1e-2f);
        EXPECT_NEAR(chain2->getPositionX(), from2.x + 1708, 1e-2f);
        EXPECT_NEAR(chain2->getPositionY(), from2.y + 60, 1e-2f);
        // Both end across the middle of the screen.
        for (stage::Node* chain : {chain1, chain2}) {
            EXPECT_GT(chain->getPositionX(), 0);
            EXPECT_LT(chain->getPositionX(), story.visible().width);
        }

        const Vec2 end1 = chain1->getPosition();
        // The position, the sound count and the vibration count together show that the throw is
        // not repeated, even after 2 s in which a delayed second vibration would have come.
        story.tap(Vec2(300, 300)); // later taps do nothing
        story.seconds(2);
        EXPECT_EQ(chain1->getPosition(), end1);
        EXPECT_EQ(story.plays("fx_amontillado_p17_cadena1"), 1);
        EXPECT_EQ(stage::Device::getVibrations().size(), 2u);
    }
}

TEST(AmontilladoP19, TheCardAlternatesItsClipsOneAtATime) {
    Story story;
    auto* page = story.show<amontillado_p19>("amontillado", 19);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->card, nullptr);
    // The node named "card" is looked up under page->card and is a different object from it: taps
    // aim at the outer one, while the rotation is read from the inner one.
    stage::Node* card = story.node("card", page->card);
    ASSERT_NE(card, nullptr);
    const Vec2 onCard = page->card->getPosition();
    const float clip = clipSeconds(CARD, "animation");
    // clipSeconds gives 0 when it fails, and the waits below would then not cover a clip at all.
    ASSERT_GT(clip, 0);

    story.tap(Vec2(100, 1900)); // outside the card
    EXPECT_TRUE(page->canAnimate);
    EXPECT_EQ(story.plays("fx_amontillado_p19_carta"), 0);

    story.tap(onCard);
    EXPECT_FALSE(page->canAnimate);
    EXPECT_EQ(story.plays("fx_amontillado_p19_carta"), 1);
    // Half a clip puts the second tap safely in the middle. The other half and 0.1 s more then end
    // the clip, so that the flag is back before the next tap.
    story.seconds(clip / 2);
    story.tap(onCard); // while the clip plays
    EXPECT_EQ(story.plays("fx_amontillado_p19_carta"), 1);
    story.seconds(clip / 2 + 0.1);
    EXPECT_TRUE(page->canAnimate);
    // The rotation at rest after a clip serves as its mark: the two clips end at different angles,
    // so comparing angles tells which one was played.
    const float afterFirst = card->getRotation();

    story.tap(onCard);
    // The other clip is given the length of "animation" plus 0.1 s, which is enough only while it
    // is not noticeably longer.
    story.seconds(clip + 0.1);
    EXPECT_EQ(story.plays("fx_amontillado_p19_carta"), 2);
    EXPECT_NE(card->getRotation(), afterFirst) << "the other clip";
    const float afterSecond = card->getRotation();
    story.tap(onCard);
    story.seconds(clip + 0.1);
    EXPECT_EQ(card->getRotation(), afterFirst) << "and the first again";
    EXPECT_NE(afterSecond, afterFirst);
}

TEST(AmontilladoP19, ChainsAt23SecondsAndTheSighFiveLaterOnlyWithAnEmptyRootProperty) {
    // The flag says whether the sigh is expected. The tablet's page 19 has it and the phone's page
    // 22 does not, while the chains are expected on both.
    for (const auto& [device, number, sigh] :
         {std::tuple{"ipad", 19, true}, std::tuple{"iphone", 22, false}}) {
        SCOPED_TRACE(device);
        Story story(device);
        ASSERT_NE(story.show<amontillado_p19>("amontillado", number), nullptr);
        // The two waits stop at 22.9 s and 23.1 s, just before and just after the chains are due.
        story.seconds(22.9);
        EXPECT_EQ(story.plays("fx_amontillado_p19_cadenas"), 0);
        story.seconds(0.2);
        EXPECT_EQ(story.plays("fx_amontillado_p19_cadenas"), 1);
        // Now at 27.9 s, still short of the sigh at 28 s; the next wait goes to 28.2 s. On the
        // phone the count has to stay 0 past that point.
        story.seconds(4.8);
        EXPECT_EQ(story.plays("fx_amontillado_p19_suspiro"), 0);
        story.seconds(0.3);
        EXPECT_EQ(story.plays("fx_amontillado_p19_suspiro"), sigh ? 1 : 0);
        // At 31.2 s the chains have still been heard once, so they are not on a repeating timer.
        story.seconds(3);
        EXPECT_EQ(story.plays("fx_amontillado_p19_cadenas"), 1);
    }
    // Left before 23 s: neither comes.
    Story story;
    ASSERT_NE(story.show<amontillado_p19>("amontillado", 19), nullptr);
    // Three seconds before the chains are due the page is left, then 10 s more pass on page 22.
    // That is 30 s in total, past the times of both sounds, so a timer that outlived its page
    // would show up here.
    story.seconds(20);
    ASSERT_NE(story.show<amontillado_p22>("amontillado", 22), nullptr);
    story.seconds(10);
    EXPECT_EQ(story.plays("fx_amontillado_p19_cadenas"), 0);
    EXPECT_EQ(story.plays("fx_amontillado_p19_suspiro"), 0);
}

TEST(AmontilladoP20, TheFirstTouchRevealsTheWallAndFreesTheParallaxOnlyAfterTheReveal) {
    // The last value is the height at which the wall has to stand once revealed: 0 on the tablet
    // and 120 on the phone.
    for (const auto& [device, number, wallY] :
         {std::tuple{"ipad", 20, 0.0f}, std::tuple{"iphone", 23, 120.0f}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<amontillado_p20>("amontillado", number);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->parallax, nullptr);
        ASSERT_NE(page->wall, nullptr);
        ASSERT_NE(page->dialogPlaceHolder, nullptr);
        EXPECT_FALSE(page->parallax->enabled);
        // The parallax moves this inner node, so its position is what shows whether a drag had any
        // effect.
        stage::Node* layer = page->parallax->parallaxNode;
        auto& h = story.run.h;

        // A drag's start counts as the first touch.
        h.touchDown(1, Vec2(100, 200));
        story.frames();
        EXPECT_FALSE(page->canAnimate);
        EXPECT_EQ(story.plays("fx_amontillado_p20_apareceFortunato"), 1);
        // The finger travels 200 across and 100 up, one move a frame, all of it within the first
        // 0.35 s. A parallax that was already free would have shifted the layer.
        for (int i = 1; i <= 20; ++i) {
            h.touchMove(1, Vec2(100 + 10 * i, 200 + 5 * i));
            story.frames();
        }
        EXPECT_EQ(layer->getPosition(), Vec2()) << "the layer waits for the reveal";
        // The 21 frames already run are taken off the 0.8 s of the reveal and two are added as a
        // margin: 0.8 - 0.35 + 0.033 is about 0.48 s.
        story.seconds(0.8 - 21 * FRAME + 2 * FRAME);
        EXPECT_TRUE(page->parallax->enabled);
        for (int i = 1; i <= 10; ++i) {
            h.touchMove(1, Vec2(300 + 10 * i, 300));
            story.frames();
        }
        EXPECT_NE(layer->getPosition(), Vec2()) << "then it follows the finger";
        h.touchUp(1, Vec2(400, 300));
        EXPECT_EQ(page->wall->getPosition(), Vec2(story.visible().width / 2, wallY));
        // The ten moves bring the time to about 1 s, before the dialog starts to fade in at 1.8 s.
        EXPECT_EQ(page->dialogPlaceHolder->getOpacity(), 0);
        // This ends at about 4.2 s, past the end of the dialog's fade at 3.8 s. By then the black
        // is gone and the shadow is fully there.
        story.seconds(3.2);
        EXPECT_EQ(page->dialogPlaceHolder->getOpacity(), 255) << "in from 1.8 s to 3.8 s";
        EXPECT_EQ(page->blackSolid->getOpacity(), 0);
        EXPECT_EQ(page->shadow->getOpacity(), 255);
        story.tap(Vec2(700, 700));
        EXPECT_EQ(story.plays("fx_amontillado_p20_apareceFortunato"), 1);
    }
}

TEST(AmontilladoP20, FortunatosBlackFlickersAtOneIntervalUntilThePageStartsToLeave) {
    // A fixed seed makes the drawn interval and opacities the same on each run, so the statistics
    // below do not vary.
    stage::Random::seed(20);
    Story story;
    auto* page = story.show<amontillado_p20>("amontillado", 20);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->fortunatoBlack, nullptr);
    std::vector<int> changes;
    int last = page->fortunatoBlack->getOpacity();
    for (int frame = 0; frame < 180; ++frame) {
        story.frames();
        const int opacity = page->fortunatoBlack->getOpacity();
        EXPECT_GE(opacity, 10);
        EXPECT_LE(opacity, 49);
        // Only a change of value can be seen from outside. A draw that repeats the previous
        // opacity leaves no entry, and the gap around it becomes two intervals long.
        if (opacity != last) changes.push_back(frame);
        last = opacity;
    }
    // The 180 frames are 3 s; even at the longest accepted interval of 10 frames that is room for
    // about 18 draws.
    ASSERT_GT(changes.size(), 10u);
    // Every gap is the one drawn interval, to the frame (a repeated value doubles one).
    std::vector<int> gaps;
    for (std::size_t i = 1; i < changes.size(); ++i)
        gaps.push_back(changes[i] - changes[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    // The median is not disturbed by a few doubled gaps: 6, 5, 12, 6, 6 sorts to 5, 6, 6, 6, 12
    // and gives 6.
    const int interval = gaps[gaps.size() / 2];
    EXPECT_GE(interval, 4); // 0.08 s, less a frame
    EXPECT_LE(interval, 10);
    EXPECT_LE(gaps.front(), interval);
    // An interval that is not a whole number of frames gives gaps that differ by one. The shortest
    // may be one below the median, but not less, or the interval would have been drawn anew.
    EXPECT_GE(gaps.front(), interval - 1);

    // The page sets fortunatoBlack to null when it leaves, so the parent has to be fetched first.
    // Retaining it keeps it valid for the child lookup whatever the page turn releases.
    stage::Node* holder = page->fortunatoBlack->getParent();
    holder->retain();
    page->turnForwardPage();
    story.frames();
    // One frame after the turn the timer has to be gone along with the node, since blackCrackling
    // would otherwise run on with a null fortunatoBlack.
    EXPECT_FALSE(page->isScheduled(stage::scheduleSelector(&amontillado_p20::blackCrackling)));
    EXPECT_EQ(page->fortunatoBlack, nullptr);
    EXPECT_EQ(holder->getChildByName("blackSolid"), nullptr);
    holder->release();
    // Lets the page turn run to its end before the story is destroyed.
    story.seconds(1.2);
}

TEST(AmontilladoP21, TheShadowTremblesEvery130Milliseconds) {
    Story story;
    auto* page = story.show<amontillado_p21>("amontillado", 21);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->shadow, nullptr);
    story.seconds(0.3); // past the scene's own values
    std::set<int> opacities;
    // The low starts at the top of the allowed range and the high at the bottom, so that the
    // samples replace them.
    float skewLow = 1, skewHigh = 0;
    // Two seconds hold about 15 changes at 130 ms, ample for more than five different opacities.
    for (int frame = 0; frame < 120; ++frame) {
        story.frames();
        opacities.insert(page->shadow->getOpacity());
        skewLow = std::min(skewLow, page->shadow->getSkewX());
        skewHigh = std::max(skewHigh, page->shadow->getSkewX());
        // The tremble is in the opacity and the horizontal skew alone; the vertical skew and the
        // scale have to stay as they were.
        EXPECT_EQ(page->shadow->getSkewY(), 0);
        EXPECT_EQ(page->shadow->getScale(), 1);
    }
    // The set is sorted, so its first and last elements are the lowest and highest opacity seen.
    EXPECT_GE(*opacities.begin(), 229);
    EXPECT_LE(*opacities.rbegin(), 254);
    EXPECT_GT(opacities.size(), 5u);
    EXPECT_GE(skewLow, 0);
    EXPECT_LT(skewHigh, 1);
    EXPECT_GT(skewHigh, skewLow);
    EXPECT_TRUE(page->isScheduled(stage::scheduleSelector(&amontillado_p21::setupShadow)));
}

TEST(AmontilladoP22, SighsAt20SecondsOnlyAsThePhonesPage26) {
    for (const auto& [device, number, sigh] :
         {std::tuple{"iphone", 26, true}, std::tuple{"ipad", 22, false}}) {
        SCOPED_TRACE(device);
        Story story(device);
        ASSERT_NE(story.show<amontillado_p22>("amontillado", number), nullptr);
        // The waits stop at 19.9 s, 20.1 s and 25.1 s: just before the sigh, just after it, and
        // late enough to show that it is not repeated. The sound is the one page 19 uses, so its
        // name does not tell the pages apart.
        story.seconds(19.9);
        EXPECT_EQ(story.plays("fx_amontillado_p19_suspiro"), 0);
        story.seconds(0.2);
        EXPECT_EQ(story.plays("fx_amontillado_p19_suspiro"), sigh ? 1 : 0);
        story.seconds(5);
        EXPECT_EQ(story.plays("fx_amontillado_p19_suspiro"), sigh ? 1 : 0);
    }
}
