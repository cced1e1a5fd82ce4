// The walling-up (page 23) and the ending (page 24) of amontillado: their scripts on the
// simulated clock, their own turns, the turns they take or refuse.

#include "Ending.h"
#include "Book/amontillado/View_amontillado_P24_rat.h"
#include "Book/amontillado/amontillado_p22.h"
#include "Book/amontillado/amontillado_p23.h"
#include "Book/amontillado/amontillado_p24.h"
#include "Lighting/ORVEffectSprite.h"
#include "Lighting/ORVLightsHolder.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVAudioManager.h"
#include "stage/base/Random.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/transitions/TransitionScene.h"

#include <gtest/gtest.h>

using orvtest::playing;
using orvtest::Story;
using stage::Vec2;

namespace {
// One step of the simulated clock. The tests count a tap as two of these, so a wait that must end
// at a given second after a tap subtracts 2 * FRAME.
constexpr float FRAME = 1.0f / 60;

stage::Scene* running() {
    return stage::Director::getInstance()->getRunningScene();
}
// During a turn the director runs the transition itself as its scene, so the type of the running
// scene tells which turn is under way. With no scene the cast gives null and the answer is false.
template <class T> bool turningWith() {
    return dynamic_cast<T*>(running()) != nullptr;
}
bool turning() {
    return turningWith<stage::TransitionScene>();
}

// The clip is played first so that the start and end frames are its own; 150 frames make 2.5 s.
// Without a timeline or this clip the result is 0, which leavingAfterTouch reports as a failure.
float clipSeconds(const std::string& path) {
    stage::Timeline* timeline = stage::SceneLoader::createTimeline(path);
    if (!timeline || !timeline->play("animation", false)) return 0;
    return (timeline->getEndFrame() - timeline->getStartFrame()) / 60.0f;
}

// The time (seconds from the touch) of the page's own leaving step.
float leavingAfterTouch(const std::string& device) {
    const float clip =
        clipSeconds(device == "ipad" ? "ORV/escenas/ipad/amontillado/amontillado_p23_ipad.csb"
                                     : "ORV/escenas/iphone/amontillado/amontillado_p32_iphone.csb");
    // An EXPECT, since an ASSERT returns without a value and does not compile in a function that
    // returns a float.
    EXPECT_GT(clip, 0);
    // The clip starts 2.7 s after the touch and the page leaves 16 s after the clip's end: a clip
    // of 3 s would give 21.7 s.
    return 2.7f + clip + 16;
}
} // namespace

TEST(AmontilladoP23, TheWallingUpStartsAtTheFirstTouchAfterMontresorHasArrived) {
    for (const auto& [device, number] : {std::pair{"ipad", 23}, std::pair{"iphone", 32}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<amontillado_p23>("amontillado", number);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->blackSolid, nullptr);
        stage::Node* bricks = story.node("pageHolder/bricks");
        ASSERT_NE(bricks, nullptr);
        ORVAudioManager* audio = ORVAudioManager::sharedORVAudioManager();
        EXPECT_EQ(story.plays("fx_amontillado_p23_respiracion-bucle"), 1);
        story.seconds(1.05);
        EXPECT_EQ(story.plays("fx_amontillado_p23_aparicionMontresor"), 1);

        story.tap(Vec2(700, 700)); // Montresor is still coming
        EXPECT_FALSE(page->canAnimate);
        story.seconds(1.3);
        ASSERT_TRUE(page->canAnimate) << "not taken by the early touch";
        EXPECT_EQ(audio->getMusicVolume(), 1);

        story.tap(Vec2(5, 5)); // anywhere
        EXPECT_FALSE(page->canAnimate);
        const std::vector<std::pair<float, const char*>> sounds{{1, "fx_amontillado_p23_emparedado"},
                                                                {2, "fx_amontillado_p23_cemento"},
                                                                {6, "fx_amontillado_p23_respiracionygrito"}};
        // Seconds since the touch, updated by hand as the clock moves; the tap has already used
        // two frames.
        float at = 2 * FRAME;
        for (const auto& [when, name] : sounds) {
            // Each sound is caught in a window of 0.1 s around its time. For the one at 2 s, `at`
            // is 1.05: 0.9 s lead to 1.95, where it must not have played, and 0.1 s more to 2.05,
            // where it must have played once.
            story.seconds(when - at - 0.05f);
            EXPECT_EQ(story.plays(name), 0) << name;
            story.seconds(0.1);
            EXPECT_EQ(story.plays(name), 1) << name;
            at = when + 0.05f;
            if (when == 2) {
                EXPECT_EQ(bricks->getOpacity(), 0) << "the clip starts at 2.7 s";
            }
        }
        EXPECT_EQ(audio->getMusicVolume(), 0) << "silent from 4 s";
        EXPECT_EQ(audio->getParameterValue("track"), 0);
        // Starts at 0, so that a call which fills in nothing fails the check below.
        int channels = 0;
        audio->generalGroup->getNumChannels(&channels);
        EXPECT_GE(channels, 1) << "the breathing goes on";

        // The black fade follows the device's clip; 16 s after it, the page turns with a fade.
        EXPECT_EQ(bricks->getOpacity(), 255);
        EXPECT_GT(page->blackSolid->getOpacity(), 0);
        const float leaving = leavingAfterTouch(device);
        // From 6.05 s to 0.3 s before the leaving step. The tap's two frames and the 0.3 s after
        // it then end two frames past the step, with the fade still running.
        story.seconds(leaving - 0.3f - at);
        EXPECT_EQ(story.run.manager()->currentPageNode, page);
        EXPECT_FALSE(turning());
        story.tap(Vec2(700, 700)); // later touches do nothing
        story.seconds(0.3);
        EXPECT_TRUE(turningWith<stage::TransitionFade>());
        EXPECT_NE(dynamic_cast<amontillado_p24*>(story.run.manager()->currentPageNode), nullptr);
        story.seconds(3);
    }
}

TEST(AmontilladoP23, ASwipeAcrossTheLeavingStepTurnsOnceAndLeavesTheNextPageItsOwnTransition) {
    Story story;
    auto* page = story.show<amontillado_p23>("amontillado", 23);
    ASSERT_NE(page, nullptr);
    story.seconds(2.5);
    story.tap(Vec2(700, 700));
    // The page-turn lasts 1 s: swiped 0.5 s before the leaving step, it is under way then.
    story.seconds(leavingAfterTouch("ipad") - 0.5f - 2 * FRAME);
    EXPECT_EQ(story.run.manager()->currentPageNode, page);
    page->turnForwardPage(); // what a swipe asks
    story.frames();
    EXPECT_TRUE(turningWith<stage::TransitionPageTurn>());
    auto* next = dynamic_cast<amontillado_p24*>(story.run.manager()->currentPageNode);
    ASSERT_NE(next, nullptr);
    // The leaving step falls about 0.5 s into this wait, half way through the page-turn. A second
    // turn would show at the end as a transition or as another page.
    story.seconds(1.5);
    EXPECT_FALSE(turning());
    EXPECT_EQ(story.run.manager()->currentPageNode, next) << "no second turn";
    // The fade that page 23 uses for its own leaving must not linger in the manager, or the next
    // page's turn below would take it over.
    EXPECT_FALSE(story.run.manager()->fadeTransition);
    next->turnForwardPage();
    story.frames();
    EXPECT_TRUE(turningWith<stage::TransitionPageTurn>()) << "its own transition, not the fade";
    story.seconds(1.5);
}

TEST(AmontilladoP23, ASwipeInEveryStateTurnsWithThePageTurn) {
    // Seconds after entering, and after the touch (none: no touch).
    const std::vector<std::pair<float, float>> states{
        {1, -1},  // arriving
        {3, -1},  // waiting
        {3, 1},   // walling
        {3, 3.5}, // the final clip
        {3, 10},  // fading to black
    };
    // Each state gets a new story. The touch's two frames come on top of `touched`, so 3.5 means
    // about 3.53 s, past the clip's start at 2.7 s.
    for (const auto& [entered, touched] : states) {
        SCOPED_TRACE(std::to_string(entered) + " " + std::to_string(touched));
        Story story;
        auto* page = story.show<amontillado_p23>("amontillado", 23);
        ASSERT_NE(page, nullptr);
        story.seconds(entered);
        if (touched >= 0) {
            story.tap(Vec2(700, 700));
            story.seconds(touched);
        }
        page->turnForwardPage();
        story.frames();
        EXPECT_TRUE(turningWith<stage::TransitionPageTurn>());
        EXPECT_NE(dynamic_cast<amontillado_p24*>(story.run.manager()->currentPageNode), nullptr);
        // Longer than the page-turn's 1 s, so that it is over before this story's manager is
        // destroyed.
        story.seconds(1.2);
    }
}

TEST(AmontilladoP24, RefusesTurnsFrom28SecondsAndTurnsItselfWithAFadeAt41) {
    {
        // In a block of its own, because a story destroys the shared manager when it ends: that
        // has to happen before the second story is made, not while it is in use.
        Story story;
        auto* page = story.show<amontillado_p24>("amontillado", 24);
        ASSERT_NE(page, nullptr);
        story.seconds(27);
        EXPECT_TRUE(page->turnAllowed);
        page->turnBackPage();
        story.frames();
        EXPECT_TRUE(turningWith<stage::TransitionPageTurn>()) << "accepted before 28 s";
        story.seconds(1.5);
    }
    Story story;
    auto* page = story.show<amontillado_p24>("amontillado", 24);
    ASSERT_NE(page, nullptr);
    story.tap(Vec2(768, 1024)); // touches change nothing
    story.seconds(29 - 2 * FRAME);
    EXPECT_FALSE(page->turnAllowed);
    page->turnForwardPage();
    page->turnBackPage();
    // A whole second is long enough for an accepted page-turn to end unseen, so the current page
    // is checked as well as the transition.
    story.seconds(1);
    EXPECT_FALSE(turning());
    EXPECT_EQ(story.run.manager()->currentPageNode, page);
    EXPECT_TRUE(story.run.manager()->canTurnPage) << "nothing left blocked";
    // From 30 s to 40.9 s, then to 41.1 s: the page's own turn falls between the two, although
    // turns asked of it are refused by then.
    story.seconds(10.9);
    EXPECT_EQ(story.run.manager()->currentPageNode, page);
    story.seconds(0.2);
    EXPECT_TRUE(turningWith<stage::TransitionFade>());
    EXPECT_NE(story.run.manager()->currentPageNode, page);
    story.seconds(3);
}

TEST(AmontilladoP24, TheEndingsTargetsAreTheTabletsTimes056OnThePhone) {
    // `k` multiplies each target scale: the arc's 1.2 on the tablet becomes 0.672 on the phone,
    // the background's 0.65 becomes 0.364.
    for (const auto& [device, number, k] : {std::tuple{"ipad", 24, 1.0f}, std::tuple{"iphone", 33, 0.56f}}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<amontillado_p24>("amontillado", number);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->timeline, nullptr);
        EXPECT_EQ(page->timeline->getCurrentClip(), "animation");
        EXPECT_EQ(page->text->getOpacity(), 0);
        story.seconds(8.1);
        EXPECT_NEAR(page->arc->getScale(), 1.2f * k, 1e-4f);
        EXPECT_NEAR(page->esqueletons->getScale(), 1.2f * k, 1e-4f);
        EXPECT_NEAR(page->background->getScale(), 0.65f * k, 1e-4f);
        story.seconds(23);
        EXPECT_NEAR(page->backgroundRIP->getScale(), 1.1f * k, 1e-4f);
        EXPECT_EQ(page->backgroundRIP->getOpacity(), 255);
    }
}

TEST(AmontilladoP24, TheLightSinksWithTheAmbientAndTheRatsGlowsGoOutTogetherAt26Seconds) {
    Story story;
    auto* page = story.show<amontillado_p24>("amontillado", 24);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->light, nullptr);
    ASSERT_EQ(page->litSprites.size(), 3u);
    // The red channel of the last lit sprite stands for the ambient along the way; at the end of
    // the fade the loop below compares the whole colour on each sprite.
    auto ambient = [&] { return page->litSprites.back()->getLightsHolder()->getAmbientColor().r; };
    story.seconds(5.9);
    EXPECT_FALSE(page->fading);
    EXPECT_EQ(page->light->getDepth(), 400);
    EXPECT_EQ(ambient(), 150);
    EXPECT_EQ(playing(page->rats[0]->spine, 1), "luz");
    story.seconds(0.2);
    EXPECT_TRUE(page->fading);
    EXPECT_EQ(playing(page->rats[0]->spine, 1), "transicion");
    EXPECT_EQ(playing(page->rats[1]->spine, 1), "transicion");
    story.seconds(10);
    // The depth falls from 400 to 0 in 20 s, so 20 a second. At 16.1 s it has fallen for 10.1 s:
    // 400 - 202 = 198. The tolerance is two frames' worth, about 0.67. The ambient sinks from 150
    // at the same pace, to about 74.
    EXPECT_NEAR(page->light->getDepth(), 200 - 20 * 0.1f, 20 * 2 * FRAME);
    EXPECT_NEAR(ambient(), 75, 2);
    EXPECT_EQ(playing(page->rats[1]->spine, 1), "oscuro");
    story.seconds(9.8);
    EXPECT_TRUE(page->fading);
    // At 25.9 s about 2 of the depth is left, so the fade takes its full 20 s.
    EXPECT_GT(page->light->getDepth(), 0);
    story.seconds(0.2);
    EXPECT_FALSE(page->fading);
    EXPECT_EQ(page->light->getDepth(), 0);
    for (ORVEffectSprite* lit : page->litSprites)
        EXPECT_EQ(lit->getLightsHolder()->getAmbientColor(), stage::Color3B(0, 0, 0));
    story.seconds(4);
    EXPECT_EQ(page->light->getDepth(), 0);
    EXPECT_EQ(ambient(), 0);
}

TEST(AmontilladoP24, TheHaloFlickers51TimesHalfAsWideAsHighAndTheSlowClipComesAt16Seconds) {
    // Seeded before the page is made, so that the random values it draws repeat from run to run.
    stage::Random::seed(24);
    Story story;
    auto* page = story.show<amontillado_p24>("amontillado", 24);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->halo, nullptr);
    // The frames at which the halo is half as wide as high. Each such scale has to last a single
    // frame, since a longer one would be counted again.
    std::vector<int> uneven;
    for (int frame = 1; frame <= 11 * 60; ++frame) {
        story.frames();
        if (std::abs(2 * page->halo->getScaleX() - page->halo->getScaleY()) < 1e-6f) uneven.push_back(frame);
    }
    // One every 0.2 s from 0.2 s to 10.2 s makes 10 / 0.2 + 1 = 51. The 11 s watched would also
    // catch a 52nd at 10.4 s.
    ASSERT_EQ(uneven.size(), 51u);
    EXPECT_NEAR(uneven.front() * FRAME, 0.2, 2 * FRAME);
    EXPECT_NEAR(uneven.back() * FRAME, 10.2, 2 * FRAME);

    ASSERT_NE(page->timeline, nullptr);
    story.seconds(16 - 11 - 0.1);
    EXPECT_EQ(page->timeline->getCurrentClip(), "animation");
    story.seconds(0.2);
    EXPECT_EQ(page->timeline->getCurrentClip(), "animation1");
    EXPECT_EQ(page->timeline->getTimeSpeed(), 0.4f);
    // The clip has already run for about 0.1 s, so its progress is measured from here and not from
    // its first frame.
    const int start = page->timeline->getCurrentFrame();
    story.seconds(1);
    EXPECT_NEAR(page->timeline->getCurrentFrame() - start, 24, 1) << "60 x 0.4 frames a second";
    story.seconds(5);
    EXPECT_EQ(page->timeline->getCurrentFrame(), page->timeline->getEndFrame()) << "holding its last frame";
}
