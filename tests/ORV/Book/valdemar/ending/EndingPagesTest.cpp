// The last pages of valdemar (the backward clock, the weeping eye, the face scare, the hands,
// the final scare and the closing page) through the page manager and the demo book's scenes of
// both devices.

#include "EndingStory.h"

#include "Book/valdemar/View_valdemar_P23_eye.h"
#include "Book/valdemar/View_valdemar_P26_skeleton.h"
#include "Book/valdemar/valdemar_p22.h"
#include "Book/valdemar/valdemar_p23.h"
#include "Book/valdemar/valdemar_p24.h"
#include "Book/valdemar/valdemar_p25.h"
#include "Book/valdemar/valdemar_p26.h"
#include "Book/valdemar/valdemar_p27.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVAudioManager.h"
#include "Pages/ORVPageControls.h"
#include "Utils/ORVParallax2.h"
#include "stage/base/Random.h"
#include "stage/core/Device.h"
#include "stage/core/GLView.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/Sprite.h"
#include "stage/transitions/TransitionScene.h"
#include "stage/ui/Button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace orvtest;
using stage::Vec2;

namespace {
// Seconds become frame counts through this step, and the tests' numbers rest on it: a hand turning
// 360 degrees a second moves 6 degrees a frame.
constexpr double FRAME = 1.0 / 60;

// The phone numbers its pages its own way.
int pageOn(const std::string& device, int ipadPage) {
    // A page missing from this table makes at() throw on the phone, while on the iPad any number
    // passes through unchanged. A test of a further page needs its pair added here.
    static const std::map<int, int> phone{{22, 32}, {23, 33}, {24, 34}, {25, 35}, {26, 43}, {27, 44}};
    return device == "ipad" ? ipadPage : phone.at(ipadPage);
}

// Frames at which the opacity of `node` changed while `seconds` passed, and the values it took.
struct Flicker {
    // Frames count from the start of the watch, not from the page's showing. An entry here belongs
    // to the entry of steps at the same index.
    std::vector<int> changes;
    std::vector<int> steps; // the opacity at each change
    // Holds opacities reached by a change. The one the node had when the watch began is in it only
    // if the node came back to it.
    std::set<int> values;
};
// Runs the story itself, so the caller's clock is `seconds` further on afterwards. The opacity is
// compared after a frame has run, so two changes within one frame count as one, and the node has
// to outlive the watch.
Flicker watchOpacity(Story& story, const stage::Node* node, double seconds) {
    Flicker seen;
    int last = node->getOpacity();
    const int frames = static_cast<int>(seconds / FRAME);
    for (int i = 0; i < frames; ++i) {
        story.frames();
        if (node->getOpacity() != last) {
            seen.changes.push_back(i);
            last = node->getOpacity();
            seen.steps.push_back(last);
            seen.values.insert(last);
        }
    }
    return seen;
}

// One interval between the changes, in [min, max) give or take the frame they land on. A draw
// that repeats the last value shows no change: such a gap spans whole intervals.
void expectOneInterval(const Flicker& seen, double min, double max) {
    // Four changes give three gaps, the least from which a common one can be told. A failure here
    // leaves this helper but not the test that called it.
    ASSERT_GE(seen.changes.size(), 4u);
    std::map<int, int> gaps;
    // Counts how often a gap length, in frames, occurs: changes at 0, 6, 12, 24 and 30 give 6
    // three times and 12 once.
    for (std::size_t i = 1; i < seen.changes.size(); ++i)
        ++gaps[seen.changes[i] - seen.changes[i - 1]];
    // The most frequent gap is taken for the interval, as repeated draws lengthen just some of the
    // gaps. On a tie max_element keeps the first, which in this ordered map is the shortest.
    const int interval = std::max_element(gaps.begin(), gaps.end(), [](auto& a, auto& b) {
                             return a.second < b.second;
                         })->first;
    // A timer fires on a frame, not between two, hence a frame of slack at both ends: for a
    // minimum of 0.08 s, 4 frames (0.067 s) still pass.
    EXPECT_GE(interval * FRAME, min - FRAME);
    EXPECT_LT(interval * FRAME, max + FRAME);
    for (const auto& [gap, count] : gaps) {
        // Rounds the gap to the nearest number of intervals and allows one frame of drift for
        // each. With an interval of 6, a gap of 13 gives (13 + 3) / 6 = 2 and is 1 off 12, which
        // passes. A gap of 2 rounds to 0 intervals, where no drift is allowed, and fails.
        const int whole = (gap + interval / 2) / interval;
        EXPECT_LE(std::abs(gap - whole * interval), whole) << "a gap of " << gap << " frames";
    }
}

// Forward goes from right to left, from 80% to 20% of the visible width, so the stroke grows with
// the screen of the device under test.
void swipe(Story& story, bool forward) {
    const float w = story.visible().width;
    const Vec2 a(w * 0.8f, 1000), b(w * 0.2f, 1000);
    story.run.h.drag(forward ? a : b, forward ? b : a, 6);
}

// While a page turn is fading, the running scene is the transition itself, so its type tells a
// turn under way from a page at rest.
bool fading() {
    return dynamic_cast<stage::TransitionFade*>(stage::Director::getInstance()->getRunningScene()) != nullptr;
}
} // namespace

TEST(ValdemarP22, TheClockRunsBackwards) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        // A fresh story per device, so that sounds, logs and nodes of the first round do not count
        // in the second.
        Story story(device);
        ASSERT_NE(story.show<valdemar_p22>("valdemar", pageOn(device, 22)), nullptr);
        stage::Node* minuter = story.node("background/minuter");
        stage::Node* hourer = story.node("background/hourer");
        ASSERT_NE(minuter, nullptr);
        ASSERT_NE(hourer, nullptr);
        // Both hands are measured against where the scene put them, since the two devices' scenes
        // may start them at different angles.
        const float minute = minuter->getRotation(), hour = hourer->getRotation();
        story.seconds(0.5);
        // Half a second is 30 frames of 6 degrees, 180 backwards. The tolerance is a little over
        // one frame's turn.
        EXPECT_NEAR(minuter->getRotation(), minute - 180, 6.1f) << "a frame is 6 degrees";
        story.seconds(5.5);
        // The hour hand is read 6 s after the start: 180 degrees in 360 frames is half a degree a
        // frame, so 0.6 again allows about one frame.
        EXPECT_NEAR(hourer->getRotation(), hour - 180, 0.6f);
    }
}

TEST(ValdemarP23, TheSpiralsTurnOnTheTabletAndATapInTheRectangleMakesTheEyeWeepOnce) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<valdemar_p23>("valdemar", pageOn(device, 23));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->eye, nullptr);
        ASSERT_NE(page->rect, nullptr);
        if (device == "ipad") {
            stage::Node* right = findBelow(page, "rightSpiral");
            stage::Node* left = findBelow(page, "leftSpiral");
            ASSERT_NE(right, nullptr);
            ASSERT_NE(left, nullptr);
            story.seconds(1.5);
            // 180 degrees in 1.5 s is 2 degrees a frame, which the tolerance of 2.1 just covers.
            // The two spirals turn opposite ways.
            EXPECT_NEAR(right->getRotation(), -180, 2.1f);
            EXPECT_NEAR(left->getRotation(), 180, 2.1f);
        }
        EXPECT_FALSE(story.logs().contains("valdemar_p23: no node")) << "the phone looks no mask up";

        story.tap(Vec2(10, 10)); // outside the rectangle
        EXPECT_EQ(animationOn(page->eye->spine), "inicio");
        const stage::Rect box = page->rect->getBoundingBox();
        // A bounding box is in the parent's space, so the point goes through the parent to reach
        // the screen. Five units in from the corner shows that the whole rectangle answers, not
        // just its middle.
        const Vec2 inside =
            page->rect->getParent()->convertToWorldSpace(Vec2(box.getMinX() + 5, box.getMinY() + 5));
        story.tap(inside);
        EXPECT_EQ(animationOn(page->eye->spine), "tap");
        // The second tap falls on the same point. The sound's count of one below is what shows
        // that the eye did not weep again.
        story.tap(inside);
        EXPECT_EQ(story.plays("fx_valdemar_p23_Lagrima"), 1);
    }
}

TEST(ValdemarP24, TheFirstTapTurnsTheFaceBringsTheDialogsShakesTheTextInAndVibratesOnce) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Story story(device);
        // The record of vibrations belongs to the device class, not to the story, so without this
        // the phone's round would also count the tablet's.
        stage::Device::clearVibrations();
        auto* page = story.show<valdemar_p24>("valdemar", pageOn(device, 24));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->text, nullptr);
        ASSERT_NE(page->face0, nullptr);
        ASSERT_NE(page->textPlaceHolder, nullptr);
        ASSERT_NE(page->dialogPlaceHolder, nullptr);
        stage::Node* main = story.node("main", page->dialogPlaceHolder);
        stage::Node* second = story.node("second", page->dialogPlaceHolder);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(story.node("1", main), nullptr) << "dialog 1 in both";
        ASSERT_NE(story.node("1", second), nullptr);
        // The text has to hang under its holder, because the holder's opacity is what fades it in
        // later.
        EXPECT_EQ(page->text->getParent(), page->textPlaceHolder);
        const Vec2 centre(story.visible().width / 2, story.visible().height / 2);
        EXPECT_EQ(page->textPlaceHolder->getOpacity(), 0);
        EXPECT_EQ(main->getOpacity(), 0);
        // This sound belongs to the page's showing: it has played before any touch.
        EXPECT_EQ(story.plays("fx_valdemar_p24_lengua"), 1);

        // The tap itself takes about two frames, which is why the times noted below run 0.03 s
        // ahead of the sums of the waits.
        story.tap(Vec2(20, 20));
        story.seconds(0.3);
        // Brackets the vibration: none at about 0.33 s, one at about 0.53 s.
        EXPECT_TRUE(stage::Device::getVibrations().empty());
        story.seconds(0.2);
        EXPECT_EQ(stage::Device::getVibrations(), std::vector<float>{0.5f});
        EXPECT_EQ(main->getOpacity(), 0) << "the dialog's clip waits a second";
        story.seconds(0.6); // 1.13 s
        EXPECT_EQ(page->face0->getOpacity(), 0) << "the page's clip turned the face";
        EXPECT_GT(main->getOpacity(), 0);
        story.seconds(1.1); // 2.23 s
        EXPECT_EQ(main->getOpacity(), 255);
        EXPECT_EQ(second->getOpacity(), 255);
        EXPECT_EQ(page->textPlaceHolder->getOpacity(), 0);

        // Made while the text is still waiting to appear: a tap that started the sequence again
        // would put off the fade measured below and add a vibration and a sound to the final
        // counts.
        story.tap(Vec2(20, 20)); // the second tap does nothing
        story.seconds(1.73);     // 4 s
        EXPECT_LE(page->textPlaceHolder->getOpacity(), 2);
        story.seconds(2); // half-way: eased in and out
        // The fade runs from about 4 s to 8 s. An ease in and out is symmetric, so half the time
        // gives half of 255, but it is steepest there, hence the wide tolerance.
        EXPECT_NEAR(page->textPlaceHolder->getOpacity(), 128, 8);
        // It shakes by a point about its place at the centre of the visible area.
        std::set<std::pair<float, float>> places;
        for (int i = 0; i < 10; ++i) {
            story.frames();
            // The position is relative to the holder and is turned into a screen point to compare
            // it with the visible centre.
            const Vec2 at = page->text->getParent()->convertToWorldSpace(page->text->getPosition());
            EXPECT_LE(std::abs(at.x - centre.x), 1.01f);
            EXPECT_LE(std::abs(at.y - centre.y), 1.01f);
            places.insert({at.x, at.y});
        }
        // The bounds above would also hold for a text standing still; several distinct places in
        // ten frames prove that it moves.
        EXPECT_GT(places.size(), 3u);
        // With the ten frames watched, this reaches about 8.3 s, past the end of the fade.
        story.seconds(2.1);
        EXPECT_EQ(page->textPlaceHolder->getOpacity(), 255);
        EXPECT_EQ(stage::Device::getVibrations().size(), 1u);
        EXPECT_EQ(story.plays("fx_valdemar_p24_susto"), 1);
    }
}

TEST(ValdemarP24, TheVeilFlickersAtOneIntervalUntilTheExitStartsThenIsGone) {
    // Seeded before the page is shown, so that the interval and the opacities it draws are the
    // same on each run.
    stage::Random::seed(24);
    Story story;
    // A weak pointer, because the turn below may free the page: it then reads null instead of
    // dangling.
    stage::WeakPtr<valdemar_p24> page(story.show<valdemar_p24>("valdemar", 24));
    ASSERT_NE(page.get(), nullptr);
    ASSERT_NE(page->blackSolid, nullptr);
    const Flicker seen = watchOpacity(story, page->blackSolid, 2);
    expectOneInterval(seen, 0.08, 0.15);
    // The set is sorted, so its two ends are the lowest and highest opacity seen, and checking
    // them bounds the values between.
    EXPECT_GE(*seen.values.begin(), 10);
    EXPECT_LE(*seen.values.rbegin(), 49);

    // Looked up before the turn, while the story's current page is surely this one. The search for
    // the veil below starts from it.
    stage::Node* container = story.node("parallaxContainer");
    page->turnForwardPage();
    // One frame is enough for the exit to start but not for the page to be freed, so its members
    // can still be read.
    story.frames();
    ASSERT_NE(page.get(), nullptr) << "leaving";
    EXPECT_EQ(page->face0->getOpacity(), 0);
    EXPECT_FALSE(page->isScheduled(stage::scheduleSelector(&valdemar_p24::blackCrackling)));
    // The cleared member alone would not show that the veil left the tree; the search by name
    // below does.
    EXPECT_EQ(page->blackSolid, nullptr);
    EXPECT_EQ(findBelow(container, "blackSolid"), nullptr);
}

TEST(ValdemarP24, APageBuiltButNeverShownLetsItsDialogClipGo) {
    Story story;
    // This has to come before the scene is loaded: with no reader registered for the page's class,
    // the loader could not build a valdemar_p24.
    ASSERT_NE(story.run.manager(), nullptr) << "the manager registers the page readers";
    stage::WeakPtr<stage::Timeline> clip;
    {
        // The strong reference ends with this block, so the page goes without having entered a
        // running scene, and cleanup tied to leaving the screen has no occasion to run.
        stage::RefPtr<stage::Node> built(
            stage::SceneLoader::createNode("ORV/escenas/ipad/valdemar/valdemar_p24_ipad.csb"));
        auto* page = dynamic_cast<valdemar_p24*>(built.get());
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->dialogTimeline, nullptr);
        // Held weakly, so that the test itself does not keep the clip alive. A clip retained by
        // the page and not released would still be there after the two frames below.
        clip = page->dialogTimeline.get();
    }
    story.frames(2);
    EXPECT_EQ(clip.get(), nullptr);
}

TEST(ValdemarP25, TheLayersSinkToTheirBoundTheFogIsSettledTheVisceraPulseAndTheFirstTapPlaysTheHands) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<valdemar_p25>("valdemar", pageOn(device, 25));
        ASSERT_NE(page, nullptr);
        auto* container = story.node<ORVParallax2>("parallaxContainer");
        ASSERT_NE(container, nullptr);
        ASSERT_NE(container->parallaxNode, nullptr);
        auto* fog = dynamic_cast<stage::ParticleSystem*>(story.node("fog", container->parallaxNode));
        ASSERT_NE(fog, nullptr);
        // In a steady state, as many particles live as are emitted in one lifetime, up to the
        // system's maximum: 50 a second living 4 s make 200, or 150 if that is the maximum.
        const float steady =
            std::min<float>(fog->getTotalParticles(), fog->getEmissionRate() * fog->getLife());
        // A system starting from empty would hold just a few particles this early, so 80% means
        // that it was run ahead before being shown.
        EXPECT_GT(fog->getParticleCount(), 0.8f * steady) << "settled on the first frame";

        stage::Node* gore = story.node("visceraLayer/gore", container->parallaxNode);
        stage::Node* hands = story.node("hands", container->parallaxNode);
        ASSERT_NE(gore, nullptr);
        ASSERT_NE(hands, nullptr);
        story.seconds(0.5);
        EXPECT_NEAR(gore->getScaleX(), 1.1f, 0.01f);
        story.seconds(1);
        // The same scale one second later fits a clip that repeats; the reading at 0.5 s alone
        // could come from a clip played once.
        EXPECT_NEAR(gore->getScaleX(), 1.1f, 0.01f) << "the viscera's clip loops";

        EXPECT_EQ(hands->getOpacity(), 0);
        story.tap(Vec2(20, 20));
        story.seconds(1.1);
        EXPECT_EQ(hands->getOpacity(), 255);
        EXPECT_EQ(story.plays("fx_valdemar_p25_manos"), 1);

        // The second touch, a long drag down: the layers stop at their bound; nothing plays.
        story.run.h.drag(Vec2(300, 1000), Vec2(300, 50), 10);
        // The finger travels 950 units, far beyond either bound, so the exact value shows a clamp
        // and not a distance that happens to match.
        EXPECT_FLOAT_EQ(container->parallaxNode->getPositionY(), device == "ipad" ? -80 : -120);
        EXPECT_EQ(story.plays("fx_valdemar_p25_manos"), 1);
    }
}

namespace {
// The reader's ways off a page: the controls' arrows and menu button, and swipes.
enum class Way { Touch, SwipeForward, SwipeBack, ArrowForward, ArrowBack, Menu, MenuTwice };

// Overloads the skeleton version of EndingStory.h for other nodes, such as buttons. The node must
// have a parent.
Vec2 centreOf(const stage::Node* node) {
    const stage::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
}

void take(Story& story, Way way) {
    // Fetched from the manager on each call, so no pointer to the controls is kept across page
    // turns.
    ORVPageControls* controls = story.run.manager()->pageControls;
    switch (way) {
    case Way::Touch:
        story.tap(Vec2(60, 1950));
        break;
    case Way::SwipeForward:
    case Way::SwipeBack:
        swipe(story, way == Way::SwipeForward);
        break;
    case Way::ArrowForward:
        story.tap(centreOf(controls->rightButton));
        break;
    case Way::ArrowBack:
        story.tap(centreOf(controls->leftButton));
        break;
    // The first tap is made here, and three frames later the fall-through adds the second, close
    // enough to catch a menu button that answers twice.
    case Way::MenuTwice:
        story.tap(centreOf(controls->menuButton));
        story.frames(3);
        [[fallthrough]];
    case Way::Menu:
        story.tap(centreOf(controls->menuButton));
        break;
    }
}

// The number is the device's own: the phone's final skeleton page reads 43 here, not 26.
int currentPage(Story& story) {
    return story.run.manager()->model->getCurrentPage();
}
} // namespace

TEST(ValdemarP26, TheFirstTapPlaysTheClipTheTextCopiesTheZoomTheSkeletonAndTheMusicsEnd) {
    struct Row {
        std::string device;
        int page;
        float zoom;
        Vec2 sink;
    };
    for (const Row& row : {Row{"ipad", 26, 1.2f, Vec2(0, -200)}, Row{"iphone", 43, 0.67f, Vec2(-20, -200)}}) {
        SCOPED_TRACE(row.device);
        Story story(row.device);
        if (row.device == "iphone") {
            // A shorter phone: the blurred text's holder comes up by what the screen lacks.
            stage::GLView* view = stage::Director::getInstance()->getOpenGLView();
            // Set before the page is shown, since the page places its holder by the screen it
            // finds. 480 pixels for 640 units is a scale of 0.75, so 720 pixels show 960 units and
            // the holder rises by 1136 - 960 = 176.
            view->setFrameSize(480, 720);
            view->setDesignResolutionSize(640, 1136, stage::ResolutionPolicy::FIXED_WIDTH);
        }
        auto* page = story.show<valdemar_p26>("valdemar", row.page);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->textPlaceHolder, nullptr);
        ASSERT_NE(page->newTextPlaceHolder, nullptr);
        ASSERT_NE(page->textBlurPlaceHolder, nullptr);
        ASSERT_NE(page->skeleton, nullptr);
        // For the phone this gives text_valdemar_blur_iphone_p43.
        const std::string blurred = "text_valdemar_blur_" + row.device + "_p" + std::to_string(row.page);
        EXPECT_EQ(page->commonTextName, blurred);
        EXPECT_TRUE(page->textFound);
        EXPECT_EQ(page->text->getParent(), page->textBlurPlaceHolder);
        EXPECT_FLOAT_EQ(page->textBlurPlaceHolder->getPositionY(),
                        row.device == "ipad" ? 0 : 1136 - story.visible().height);
        EXPECT_EQ(page->textPlaceHolder->getChildrenCount(), 1u);
        EXPECT_EQ(page->newTextPlaceHolder->getChildrenCount(), 1u);
        stage::Node* shadow = findBelow(page, "shadow");
        ASSERT_NE(shadow, nullptr);
        const Vec2 textStart = page->newTextPlaceHolder->getPosition();

        // Seeded just before the tap, so draws made while the page was being shown do not shift
        // those of the crackle.
        stage::Random::seed(26);
        story.tap(Vec2(200, 300));
        EXPECT_EQ(animationOn(page->skeleton->spine, 0), "reposo");
        EXPECT_EQ(story.plays("fx_valdemar_p26_fin"), 1);
        story.seconds(0.72);
        EXPECT_NEAR(shadow->getOpacity(), 200, 6) << "the page's clip";
        story.seconds(0.8); // 1.55 s
        EXPECT_NEAR(page->textPlaceHolder->getOpacity(), 200, 1);
        // Armed and free to leave are separate states: from here a way off the page sets off the
        // scare, while canLeave stays false.
        EXPECT_TRUE(page->canScare) << "armed at the clip's end";
        EXPECT_FALSE(page->canLeave);
        story.seconds(0.3); // 1.85 s
        EXPECT_EQ(page->textPlaceHolder->getOpacity(), 0);
        story.seconds(0.2); // 2.05 s
        EXPECT_EQ(page->textBlurPlaceHolder->getOpacity(), 0);

        // From 1.5 s the second copy crackles at one interval; the 200 set at 3 s lasts until
        // the next crackle.
        const int watchFrom = static_cast<int>(2.05 / FRAME), threeSeconds = static_cast<int>(3 / FRAME);
        // The watch begins about 123 frames after the tap, so a change at its index 57 falls on
        // frame 180, which is 3 s.
        const Flicker seen = watchOpacity(story, page->newTextPlaceHolder, 2.6); // to 4.65 s
        Flicker crackles;
        bool set200 = false;
        for (std::size_t i = 0; i < seen.changes.size(); ++i) {
            const int at = watchFrom + seen.changes[i];
            // The 200 set at 3 s is not a crackle and would split a gap: with crackles at 54 and
            // 60 and the set at 57, the gaps would read 3 and 3 instead of 6. Two frames of slack
            // cover the tap and rounding.
            if (seen.steps[i] == 200 && std::abs(at - threeSeconds) <= 2) {
                set200 = true;
                continue;
            }
            // The steps stay empty in this copy, as the interval check reads nothing but the
            // changes.
            crackles.changes.push_back(seen.changes[i]);
            crackles.values.insert(seen.steps[i]);
        }
        EXPECT_TRUE(set200);
        expectOneInterval(crackles, 0.08, 0.15);
        EXPECT_GE(*crackles.values.begin(), 180);
        EXPECT_LE(*crackles.values.rbegin(), 229);
        EXPECT_EQ(page->newTextPlaceHolder->getPosition(), textStart) << "it sinks from 5 s";
        EXPECT_LT(ORVAudioManager::sharedORVAudioManager()->getMusicVolume(), 0.01f)
            << "faded out within 3 s";
        EXPECT_EQ(ORVAudioManager::sharedORVAudioManager()->getParameterValue("track"), 0);
        story.seconds(10.5); // 15.15 s
        EXPECT_NEAR(page->pageHolder->getScale(), row.zoom, 1e-4f);
        story.seconds(4); // 19.15 s
        // Measured from the start, because the two devices place the holder differently and the
        // rows give the distance sunk.
        const Vec2 sunk = page->newTextPlaceHolder->getPosition() - textStart;
        EXPECT_NEAR(sunk.x, row.sink.x, 0.01f);
        EXPECT_NEAR(sunk.y, row.sink.y, 0.01f);
        // Being armed does not turn the page by itself: more than 17 s later the page is still
        // there.
        EXPECT_EQ(currentPage(story), row.page) << "armed, never scared: it waits";
    }
}

TEST(ValdemarP26, BeforeTheClipEndsEveryWayOffThePageWorks) {
    struct Row {
        Way way;
        bool tapFirst; // playing rather than waiting
        int page;      // the page reached; 26 for the menu
    };
    for (const Row& row :
         {Row{Way::ArrowForward, false, 27}, Row{Way::ArrowBack, false, 25}, Row{Way::Menu, false, 26},
          Row{Way::SwipeForward, true, 27}, Row{Way::SwipeBack, true, 25}, Row{Way::Menu, true, 26}}) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(row.way) << (row.tapFirst ? " playing" : " waiting"));
        Story story;
        stage::Device::clearVibrations();
        stage::WeakPtr<valdemar_p26> page(story.show<valdemar_p26>("valdemar", 26));
        ASSERT_NE(page.get(), nullptr);
        // Half a second into the clip, well before it ends at about 1.5 s and arms the scare.
        if (row.tapFirst) {
            story.tap(Vec2(60, 1950));
            story.seconds(0.5);
        }
        take(story, row.way);
        story.seconds(3);
        EXPECT_EQ(currentPage(story), row.page);
        // The menu leaves the page in place, so unlike after a turn it must still exist, and be
        // paused.
        if (row.way == Way::Menu) {
            ASSERT_NE(page.get(), nullptr);
            EXPECT_TRUE(page->isPaused()) << "the menu opened over the page";
        }
        EXPECT_EQ(story.plays("fx_valdemar_p26_susto"), 0);
        EXPECT_TRUE(stage::Device::getVibrations().empty());
    }
}

TEST(ValdemarP26, OnceArmedEveryWayOffSetsOffTheScareOnceAndThePageTurnsItselfForward) {
    for (Way way :
         {Way::Touch, Way::SwipeForward, Way::SwipeBack, Way::ArrowForward, Way::Menu, Way::MenuTwice}) {
        SCOPED_TRACE(static_cast<int>(way));
        Story story;
        stage::Device::clearVibrations();
        stage::WeakPtr<valdemar_p26> page(story.show<valdemar_p26>("valdemar", 26));
        ASSERT_NE(page.get(), nullptr);
        story.tap(Vec2(60, 1950));
        story.seconds(1.6);
        // Asserted rather than expected: with the page not yet armed, the ways off would do their
        // ordinary work and the checks below would mean nothing.
        ASSERT_TRUE(page->canScare);
        take(story, way);
        story.seconds(0.1);
        EXPECT_EQ(page->finalScare->getOpacity(), 255);
        // For the double menu tap this also shows that the second tap, three frames after the
        // first, did not start the scare again.
        EXPECT_EQ(story.plays("fx_valdemar_p26_susto"), 1);
        EXPECT_EQ(stage::Device::getVibrations(), std::vector<float>{0.5f});
        EXPECT_FALSE(page->isPaused()) << "no menu";

        // Scared: nothing more until the page's own turn, 5 s after the 0.5 s clip.
        story.seconds(0.4);
        // Four more ways in a row. The page number and the absence of a fade below show that none
        // got through, not even the swipe back.
        for (Way again : {Way::Touch, Way::SwipeBack, Way::ArrowForward, Way::Menu})
            take(story, again);
        EXPECT_EQ(story.plays("fx_valdemar_p26_susto"), 1);
        EXPECT_EQ(stage::Device::getVibrations().size(), 1u);
        EXPECT_EQ(currentPage(story), 26);
        EXPECT_FALSE(fading());
        story.seconds(4.4); // about 5.2 s after the scare
        EXPECT_FALSE(fading());
        // The turn is due 5.5 s after the scare, and this wait carries the clock from about 5.2 s
        // to 5.7 s, across that moment.
        story.seconds(0.5);
        EXPECT_TRUE(fading()) << "a fade forward";
        // The model already holds the new number while the fade is running; the new page's node is
        // checked once the fade has had time to end.
        EXPECT_EQ(currentPage(story), 27);
        story.seconds(2.6);
        EXPECT_NE(dynamic_cast<valdemar_p27*>(story.run.manager()->currentPageNode), nullptr);
    }
}

TEST(ValdemarP26, WhenItsOwnTurnIsRefusedTheReadersNextTurnLeaves) {
    Story story;
    stage::WeakPtr<valdemar_p26> page(story.show<valdemar_p26>("valdemar", 26));
    ASSERT_NE(page.get(), nullptr);
    story.tap(Vec2(60, 1950));
    story.seconds(1.6);
    take(story, Way::Touch);
    story.seconds(5.3);
    // Forbidden after the scare but before the page's turn at 5.5 s, so it is that turn that meets
    // the refusal.
    story.run.manager()->setCanTurnPage(false);
    story.seconds(0.5);
    EXPECT_FALSE(fading());
    EXPECT_EQ(currentPage(story), 26);
    ASSERT_NE(page.get(), nullptr);
    // Having tried its own turn, the page no longer holds the reader back. Without this state the
    // reader would be stuck on it.
    EXPECT_TRUE(page->canLeave);
    story.run.manager()->setCanTurnPage(true);
    swipe(story, true);
    story.seconds(3);
    EXPECT_EQ(currentPage(story), 27);
}

TEST(ValdemarP27, TheCandleFlickersAndEveryTapOnReviewOpensTheStoreLink) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Story story(device);
        auto* page = story.show<valdemar_p27>("valdemar", pageOn(device, 27));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->light, nullptr);
        ASSERT_NE(page->review, nullptr);
        stage::Node* candle = story.node("background/candle");
        ASSERT_NE(candle, nullptr);
        // The light takes its place from the candle of the scene, so moving the candle in one
        // device's scene moves the light too.
        EXPECT_EQ(page->light->getLightPos(), candle->getPosition());
        std::set<float> brightness;
        for (int i = 0; i < 60; ++i) {
            story.frames();
            brightness.insert(page->light->getBrightness());
        }
        EXPECT_GE(*brightness.begin(), 0.8f);
        EXPECT_LE(*brightness.rbegin(), 1.1f);
        // The range alone would also fit a steady light; more than ten different values in 60
        // frames show that it varies.
        EXPECT_GT(brightness.size(), 10u) << "it flickers";

        const std::string link = "https://store.example.com/app/zandu3?pid=zandu3_Ad&c=valdemar_" +
                                 std::to_string(pageOn(device, 27));
        // Near the top left corner, away from the review button, to show that a tap elsewhere
        // opens nothing.
        story.tap(Vec2(20, story.visible().height - 20));
        EXPECT_TRUE(story.run.h.openedURLs().empty());
        story.tap(centreOf(page->review));
        story.tap(centreOf(page->review));
        // Two taps give two entries: unlike the one-time taps of the earlier pages, this button
        // keeps answering. The link ends in the device's own page number, 27 or 44.
        EXPECT_EQ(story.run.h.openedURLs(), (std::vector<std::string>{link, link}));
    }
}
