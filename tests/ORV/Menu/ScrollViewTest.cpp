// The book's scroll view in a running scene, driven by real touches on the simulated clock.

#include "Menu/ORVScrollView.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"
#include "stage/ui/Button.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace stage;

namespace {
// Reads the auto-scroll state the view keeps for itself.
class ProbeScrollView : public ORVScrollView {
public:
    // Makes the object itself a ProbeScrollView, so the three readers below can reach the fields
    // that ORVScrollView keeps for its derived classes.
    static ProbeScrollView* create() { return createRef<ProbeScrollView>(); }
    bool autoScrolling() const { return _autoScrolling; }
    float totalTime() const { return _autoScrollTotalTime; }
    Vec2 targetDelta() const { return _autoScrollTargetDelta; }
};

// A 600 x 200 view at the frame's origin holding a 1500 x 200 inner container.
struct Strip {
    // The harness is created before the scene and the view. The container starts at x 0, and every
    // position in the cases is counted from there unless a case moves it first.
    Strip() {
        options.frameSize = Size(800, 600);
        harness = std::make_unique<stage::testing::Harness>(options);
        Scene* scene = Scene::create();
        view = ProbeScrollView::create();
        view->setContentSize(Size(600, 200));
        view->setInnerContainerSize(Size(1500, 200));
        scene->addChild(view);
        harness->runScene(scene);
    }
    float x() const { return view->getInnerContainerPosition().x; }
    // A finger from x0 to x1 along y = 100 in `frames` moves, one a frame; it lifts in the frame of
    // its last move, or after resting `restFrames`; no frame runs after the release.
    void drag(float x0, float x1, int frames, int restFrames = 0) {
        harness->touchDown(1, Vec2(x0, 100));
        harness->step(1);
        for (int i = 1; i <= frames; ++i) {
            // Multiplies before it divides, and in float, so the last move (i == frames) lands on
            // x1. From 50 to 590 in 20 moves the finger goes 27 points a frame: 77, 104 and so on.
            harness->touchMove(1, Vec2(x0 + (x1 - x0) * i / frames, 100));
            // Without a rest the last move gets no frame, so the finger lifts while it still
            // counts as moving. With a rest this gives one frame and the line after the loop the
            // other restFrames - 1.
            if (i < frames || restFrames > 0) harness->step(1);
        }
        if (restFrames > 1) harness->step(restFrames - 1);
        harness->touchUp(1, Vec2(x1, 100));
    }

    stage::testing::HarnessOptions options;
    std::unique_ptr<stage::testing::Harness> harness;
    ProbeScrollView* view = nullptr;
};
} // namespace

TEST(ORVScrollView, BoundsScrollingGlidesAndBounce) {
    struct Case {
        std::string what;
        std::function<void(Strip&)> run;
    };
    const std::vector<Case> cases = {
        {"a new view",
         [](Strip& s) {
             EXPECT_EQ(s.view->getDirection(), ORVScrollView::Direction::HORIZONTAL);
             EXPECT_FALSE(s.view->isBounceEnabled());
             EXPECT_TRUE(s.view->isInertiaScrollEnabled());
             EXPECT_EQ(s.x(), 0);
         }},
        {"the bounds for w 600 / W 1500 are x -600 to 300",
         [](Strip& s) {
             // Inertia is off so that a release cannot glide on and blur the positions compared
             // below.
             s.view->setInertiaScrollEnabled(false);
             // The finger covers 540 points from x 0, more than the 300 allowed, so the container
             // stops at 300.
             s.drag(50, 590, 20);
             EXPECT_EQ(s.x(), 300);
             // Each drag is 580 points to the left and one is not enough: 300 - 580 = -280, and
             // the second would reach -860 but is held at -600. The range is 900 wide, 1500 less
             // 600, and lies 300 points, half the view, to the right of -900 to 0.
             s.drag(590, 10, 20);
             s.drag(590, 10, 20);
             EXPECT_EQ(s.x(), -600);
         }},
        {"scrollToLeft brings the left edge to the centre in the next frame, jumpToLeft to 0 at once",
         [](Strip& s) {
             // Even with a time of 0 the scroll is carried out by a frame, so x is still 0 right
             // after the call.
             s.view->scrollToLeft(0, true);
             EXPECT_EQ(s.x(), 0);
             s.harness->step(1);
             EXPECT_EQ(s.x(), 300);
             s.view->jumpToLeft();
             EXPECT_EQ(s.x(), 0);
             EXPECT_FALSE(s.view->autoScrolling());
         }},
        {"a flick of 1000 points a second glides 700 points over 3.76 s",
         [](Strip& s) {
             // The start leaves room for the whole glide: 300 - 200 = 100 at the release, and 100
             // - 700 = -600, just the right bound. From x 0 the same flick would aim at -900,
             // outside the range.
             s.view->setInnerContainerPosition(Vec2(300, 0)); // at the left bound
             s.drag(500, 300, 12); // 200 points leftwards at 1000 a second, released moving
             EXPECT_NEAR(s.x(), 100, 0.01f);
             // Stops the case here if no glide began, because the lines below read the glide's
             // distance and time.
             ASSERT_TRUE(s.view->autoScrolling());
             // The clock counts whole milliseconds: the speed is 1000 within a few per cent.
             EXPECT_NEAR(s.view->targetDelta().x, -700, 12);
             EXPECT_NEAR(s.view->totalTime(), 3.76f, 0.02f);
             // The end comes from the view's own distance and not from a fixed -600, so the
             // tolerance on the speed does not spoil the tighter position checks.
             const float end = 100 + s.view->targetDelta().x;
             s.harness->stepSeconds(s.view->totalTime() / 2);
             // Within 30 of the end means that more than 95 per cent of the 700 points are covered
             // at half time. An even speed would still have 350 to go.
             EXPECT_LT(std::abs(s.x() - end), 30) << "eased: most of the way in the first half";
             EXPECT_TRUE(s.view->autoScrolling());
             // The extra 0.05 s carries the clock past the end, whatever the halves lost by being
             // cut into frames.
             s.harness->stepSeconds(s.view->totalTime() / 2 + 0.05);
             EXPECT_NEAR(s.x(), end, 0.01f);
             EXPECT_FALSE(s.view->autoScrolling());
         }},
        {"a rest of half a second before the release starts no glide",
         [](Strip& s) {
             // The 30 frames of rest are the half second. The container still follows the finger,
             // 300 - 500 = -200, but the speed at the release counts as none.
             s.drag(500, 300, 10, 30);
             EXPECT_NEAR(s.x(), -200, 0.01f);
             EXPECT_FALSE(s.view->autoScrolling());
         }},
        {"with bounce on, steps beyond an edge move half as far and the release bounces back",
         [](Strip& s) {
             s.view->setBounceEnabled(true);
             s.view->setInnerContainerPosition(Vec2(300, 0)); // at the left bound
             s.harness->touchDown(1, Vec2(100, 100));
             s.harness->step(1);
             // The step begins on the bound itself, which is still inside, so all 10 points count.
             // The next one begins at 310, outside, and its 10 points become 5.
             s.harness->touchMove(1, Vec2(110, 100));
             EXPECT_EQ(s.x(), 310) << "the step that leaves the bounds is whole";
             s.harness->step(1);
             s.harness->touchMove(1, Vec2(120, 100));
             EXPECT_EQ(s.x(), 315) << "out of bounds: half the step";
             // A rest longer than the half second that stops a glide, so the auto-scroll seen
             // after the release is the bounce and not inertia.
             s.harness->step(40);
             s.harness->touchUp(1, Vec2(120, 100));
             EXPECT_TRUE(s.view->autoScrolling());
             s.harness->stepSeconds(1.1);
             EXPECT_NEAR(s.x(), 300, 0.01f);
         }},
        {"an inner container smaller than the view is forced to its size, with the message",
         [](Strip& s) {
             // Only the width is too small: 400 against 600. The height equals the view's 200 and
             // is accepted without a message.
             s.view->setInnerContainerSize(Size(400, 200));
             EXPECT_EQ(s.view->getInnerContainerSize(), Size(600, 200));
             EXPECT_TRUE(
                 s.harness->logs().contains("Inner width <= scrollview width, it will be force sized!"));
             EXPECT_FALSE(s.harness->logs().contains("Inner height"));
         }},
        {"corners need both directions",
         [](Strip& s) {
             // The view is still HORIZONTAL, so both corner calls are refused, each with one
             // message, and x stays 0 even after a frame.
             s.view->scrollToTopLeft(0, true);
             s.view->jumpToBottomRight();
             s.harness->step(1);
             EXPECT_EQ(s.harness->logs().count("Scroll direction is not both!"), 2u);
             EXPECT_EQ(s.x(), 0);
             s.view->setDirection(ORVScrollView::Direction::BOTH);
             s.view->jumpToBottomRight();
             // 600 - 1500 = -900 puts the container's right edge on the view's right edge.
             EXPECT_EQ(s.x(), -900);
         }},
    };
    // Each case gets a Strip of its own, so no position, setting or log line passes from one to
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strip strip;
        c.run(strip);
    }
}

TEST(ORVScrollView, OneDragStepReportsBounceMoveScrollingThenTheEdgeToEveryListener) {
    Strip s;
    struct Recorder : Ref {
        void heard(Ref*, ORVScrollviewEventType type) { legacy.push_back(type); }
        std::vector<int> legacy;
    } recorder;
    std::vector<int> typed, generic;
    s.view->addEventListenerScrollView(&recorder, orvScrollViewEventSelector(&Recorder::heard));
    s.view->addEventListener([&](Ref*, ORVScrollView::EventType t) { typed.push_back(static_cast<int>(t)); });
    s.view->setEventCallback([&](Ref*, int event) { generic.push_back(event); });
    s.view->setBounceEnabled(true);
    s.view->setInnerContainerPosition(Vec2(305, 0)); // beyond the left bound
    // Placing the container at 305 reports events too, so they are dropped before the step under
    // test.
    typed.clear();
    recorder.legacy.clear();
    s.harness->touchDown(1, Vec2(100, 100));
    s.harness->step(1);
    // Cleared later than the other two lists because the generic callback also hears the touch
    // going down.
    generic.clear();
    // The container is already past 300, so the 10 points are halved: 305 + 5 = 310.
    s.harness->touchMove(1, Vec2(110, 100)); // right, further out: 5 points
    // BOUNCE_LEFT, CONTAINER_MOVED, SCROLLING, SCROLL_TO_LEFT.
    EXPECT_EQ(typed, (std::vector<int>{7, 9, 4, 2}));
    EXPECT_EQ(recorder.legacy, (std::vector<int>{7, 4, 2})) << "the target hears no container move";
    // The generic callback also hears the view's own touch events: MOVED (1) first.
    EXPECT_EQ(generic, (std::vector<int>{1, 7, 9, 4, 2}));
    EXPECT_EQ(s.x(), 310);

    // Moving to the place the container already has reports nothing.
    typed.clear();
    // 310 is where the drag left the container.
    s.view->setInnerContainerPosition(Vec2(310, 0));
    EXPECT_TRUE(typed.empty());
}

TEST(ORVScrollView, AFingerOnAChildButtonTakesTheDragOverOnlyBeyondItsInchOffset) {
    // 0.04375 inch at 160 dpi on an unscaled frame is 7 points.
    struct Case {
        float move;
        bool scrolls;
    };
    // One move on each side of the 7 points: 0.03 x 160 = 4.8 stays a press, 0.05 x 160 = 8
    // becomes a drag.
    for (const Case c : {Case{4.8f /* 0.03 in */, false}, Case{8.0f /* 0.05 in */, true}}) {
        SCOPED_TRACE(c.move);
        Strip s;
        Button* child = Button::create();
        child->setContentSize(Size(100, 100));
        child->setPosition(Vec2(150, 100));
        s.view->addChild(child);
        int clicks = 0;
        child->addClickEventListener([&clicks](Ref*) { ++clicks; });
        s.harness->step(1);
        s.harness->touchDown(1, Vec2(150, 100));
        s.harness->step(1);
        EXPECT_TRUE(child->isHighlighted());
        s.harness->touchMove(1, Vec2(150 + c.move, 100));
        EXPECT_EQ(child->isHighlighted(), !c.scrolls);
        // Once the view takes over, the container moves by the whole 8 points, not just by the one
        // point beyond the offset.
        EXPECT_EQ(s.x(), c.scrolls ? c.move : 0);
        // The rest keeps the release from starting a glide.
        s.harness->step(30);
        // The finger lifts while still over the button in both cases, so a missing click comes
        // from the cancelled press and not from a release outside.
        s.harness->touchUp(1, Vec2(150 + c.move, 100));
        s.harness->step(1);
        EXPECT_EQ(clicks, c.scrolls ? 0 : 1) << "a drag cancels the press";
    }
}
