// The kinetic scroller driven as a page drives it: the page's touches handed on and its update
// called from the page's own, at 60 and at 30 frames a second.

#include "Utils/ORVScroll.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace stage;

namespace {

// What the credits page does with the scroller.
class ScrollingPage : public Node {
public:
    static ScrollingPage* create() { return createRef<ScrollingPage>(); }
    bool init() override {
        if (!Node::init()) return false;
        auto* listener = EventListenerTouchOneByOne::create();
        // The scroller's answer is passed back, so it is the scroller that decides whether this
        // listener goes on to get the moves and the lift.
        listener->onTouchBegan = [](Touch* t, Event* e) {
            return ORVScroll::sharedORVScroll()->onTouchBegan(t, e);
        };
        listener->onTouchMoved = [](Touch* t, Event* e) { ORVScroll::sharedORVScroll()->onTouchMoved(t, e); };
        listener->onTouchEnded = [](Touch* t, Event* e) { ORVScroll::sharedORVScroll()->onTouchEnded(t, e); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        scheduleUpdate();
        return true;
    }
    // The scroller has no frame callback of its own here, so a glide advances only through this
    // call. The instance is looked up each time, since the fixture destroys it between tests.
    void update(float dt) override { ORVScroll::sharedORVScroll()->update(dt); }
};

class Scroll : public ::testing::TestWithParam<int> {
protected:
    Scroll() : h(options(GetParam())) {
        // The scroller is shared by the whole process; starting from a new one keeps bounds,
        // target and flick of an earlier test out of this one.
        ORVScroll::destroyInstance();
        Scene* scene = Scene::create();
        h.runScene(scene);
        page = ScrollingPage::create();
        scene->addChild(page);
        target = Node::create();
        scene->addChild(target);
    }
    ~Scroll() override { ORVScroll::destroyInstance(); }
    // Static because it is called while the harness member is still being built.
    static stage::testing::HarnessOptions options(int fps) {
        stage::testing::HarnessOptions o;
        o.frameSize = Size(64, 64);
        o.designSize = Size(1536, 2048);
        o.frameInterval = 1.0 / fps;
        return o;
    }
    ORVScroll* scroll() { return ORVScroll::sharedORVScroll(); }
    // Down at `from`, a first move of `first`, then `moves` moves of `each`, one per frame, and
    // the lift right after the last one.
    void flick(const Vec2& from, const Vec2& first, const Vec2& each, int moves) {
        Vec2 at = from;
        h.touchDown(1, at);
        at += first;
        h.touchMove(1, at);
        for (int i = 0; i < moves; ++i) {
            h.step(1);
            at += each;
            h.touchMove(1, at);
        }
        // No frame passes between the last move and the lift, so the flick lasts exactly `moves`
        // frames from its first move.
        h.touchUp(1, at);
    }
    // One move and the lift, no glide after it.
    void dragBy(const Vec2& by) {
        h.touchDown(1, Vec2(700, 1000));
        h.touchMove(1, Vec2(700, 1000) + by);
        h.touchUp(1, Vec2(700, 1000) + by);
        // The lift may have started a glide, and a new touch ends it, which leaves the target
        // where the drag put it. The null arguments rely on the handler not reading them.
        scroll()->onTouchBegan(nullptr, nullptr);
    }
    // Frames until the glide ends (at most `limit`).
    int glide(int limit = 1000) {
        int frames = 0;
        // The limit keeps a glide that never ends from hanging the test; a result equal to it can
        // mean just that.
        while (scroll()->gliding && frames < limit) {
            h.step(1);
            ++frames;
        }
        return frames;
    }

    stage::testing::Harness h;
    ScrollingPage* page = nullptr;
    Node* target = nullptr;
};

TEST_P(Scroll, AxesScrollWhenABoundIsNotZeroAndDragsStopAtTheBounds) {
    // The bounds come as low x, high x, low y, high y. One of a pair being other than zero is
    // enough to free that axis, as -500 does for y here, and the x part of the drag is dropped.
    scroll()->initScroll(0, 0, -500, 0, 1, target);
    EXPECT_TRUE(scroll()->scrollsY);
    EXPECT_FALSE(scroll()->scrollsX);
    dragBy(Vec2(100, -100));
    EXPECT_EQ(target->getPosition(), Vec2(0, -100));
    // With all bounds zero neither the new setup nor the drag moves the target: it stays at -100
    // and is not pulled back to 0.
    scroll()->initScroll(0, 0, 0, 0, 1, target);
    EXPECT_FALSE(scroll()->scrollsY || scroll()->scrollsX);
    dragBy(Vec2(100, -100));
    EXPECT_EQ(target->getPosition(), Vec2(0, -100));

    scroll()->initScroll(-50, 50, -40, 40, 1, target);
    // Each axis is held on its own: (300, 500) ends at the upper bounds (50, 40), while (10, -5)
    // lies inside them and goes through unchanged.
    struct Case {
        Vec2 by, expected;
    } cases[] = {
        {Vec2(300, 500), Vec2(50, 40)}, {Vec2(-300, -500), Vec2(-50, -40)}, {Vec2(10, -5), Vec2(10, -5)}};
    for (const Case& c : cases) {
        target->setPosition(0, 0);
        dragBy(c.by);
        EXPECT_EQ(target->getPosition(), c.expected) << c.by.x;
    }
}

TEST_P(Scroll, AFlickGlidesWithAFrameRateDependentDecay) {
    scroll()->initScroll(0, 0, -5000, 5000, 1, target);
    // 300 points up in 300 ms after a first move of 1.
    const int fps = GetParam();
    // Multiplied before dividing, since 3 / 10 alone would be 0 in whole numbers. It gives 18
    // frames at 60 a second and 9 at 30, both 300 ms.
    const int frames = fps * 3 / 10;
    flick(Vec2(700, 500), Vec2(0, 1), Vec2(0, 300.0f / static_cast<float>(frames)), frames);
    const float start = target->getPositionY();
    // The finger does 300 points in 0.3 s, or 1000 a second, and the glide starts at 0.7 of that.
    EXPECT_NEAR(scroll()->speedY, 700, 1);
    EXPECT_EQ(scroll()->directionY, 1);
    const int glided = glide();
    const float distance = target->getPositionY() - start;
    // The two rates are meant to differ in time as well as distance: 129 frames at 60 last about
    // 2.15 s, 28 frames at 30 about 0.93 s. A decay made equal for both would fail here.
    if (fps == 60) {
        EXPECT_NEAR(glided, 129, 1);
        EXPECT_NEAR(distance, 233, 2);
    } else {
        EXPECT_EQ(glided, 28);
        EXPECT_NEAR(distance, 350, 0.5);
    }
}

TEST_P(Scroll, TheFlickRestartsAtATurnAndOnSmallMoves) {
    scroll()->initScroll(0, 0, -5000, 5000, 1, target);
    // Up, then down: the glide goes down.
    h.touchDown(1, Vec2(700, 500));
    for (int i = 1; i <= 5; ++i) {
        h.touchMove(1, Vec2(700, 500 + 10.0f * i));
        h.step(1);
    }
    const int64_t upStart = scroll()->flickStartTimeY;
    // The finger had reached 550, so this is a turn: both the start point and the start time move
    // to here, and the climb before it no longer counts.
    h.touchMove(1, Vec2(700, 540));
    EXPECT_GT(scroll()->flickStartTimeY, upStart);
    EXPECT_EQ(scroll()->flickStartY, 540);
    h.step(1);
    h.touchMove(1, Vec2(700, 520));
    h.touchUp(1, Vec2(700, 520));
    // Direction 0 is down and 1 is up; the distance left to glide carries the sign as well.
    EXPECT_EQ(scroll()->directionY, 0);
    EXPECT_LT(scroll()->remainingY, 0);
    // Down, then up: up.
    scroll()->onTouchBegan(nullptr, nullptr);
    h.touchDown(1, Vec2(700, 500));
    h.touchMove(1, Vec2(700, 480));
    h.step(1);
    h.touchMove(1, Vec2(700, 470));
    h.step(1);
    h.touchMove(1, Vec2(700, 490));
    // 480 and 470 went down, so 490 is the turn and the upward flick is measured from there.
    EXPECT_EQ(scroll()->flickStartY, 490);
    h.step(1);
    h.touchMove(1, Vec2(700, 500));
    h.touchUp(1, Vec2(700, 500));
    EXPECT_EQ(scroll()->directionY, 1);

    // Small moves are not treated alike: 1 point further up restarts the flick, 1 point further
    // down does not, and 5 points further up carries on. A change of direction restarts it in both
    // cases listed.
    struct Case {
        float recorded;
        float later;
        bool restarts;
    } cases[] = {{-10, -1, false}, {10, 1, true}, {10, -1, true}, {-10, 5, true}, {10, 5, false}};
    for (const Case& c : cases) {
        h.touchDown(2, Vec2(700, 1000));
        // Zero stands for no flick yet, so the next move records its own position: 1010 for a
        // first move of 10. A restart by a later move of 1 then shows as 1011.
        scroll()->flickStartY = 0;
        h.touchMove(2, Vec2(700, 1000 + c.recorded));
        h.step(1);
        const float start = scroll()->flickStartY;
        h.touchMove(2, Vec2(700, 1000 + c.recorded + c.later));
        EXPECT_EQ(scroll()->flickStartY != start, c.restarts) << c.recorded << " then " << c.later;
        h.touchUp(2, Vec2(700, 1000));
        scroll()->onTouchBegan(nullptr, nullptr);
    }
}

TEST_P(Scroll, ReleasesWithoutAFlickInTheSameMillisecondAndATouchDuringAGlide) {
    scroll()->initScroll(0, 0, -5000, 5000, 1, target);
    h.touchDown(1, Vec2(700, 500));
    h.touchUp(1, Vec2(700, 500));
    EXPECT_FALSE(scroll()->gliding);

    // Two moves and the lift in one millisecond: 10 points in 20 ms.
    h.touchDown(1, Vec2(700, 500));
    h.touchMove(1, Vec2(700, 510));
    h.touchMove(1, Vec2(700, 520));
    h.touchUp(1, Vec2(700, 520));
    EXPECT_TRUE(scroll()->gliding);
    // The elapsed time is taken as 20 ms instead of 0, which would leave nothing to divide by: 10
    // points in 0.02 s is 500 a second, and 0.7 of that is 350.
    EXPECT_NEAR(scroll()->speedY, 350, 1e-3);

    // A touch stops the glide where the target is.
    h.step(3);
    h.touchDown(1, Vec2(700, 500));
    // Read after the touch and before the frames, so any glide left running would show as a
    // difference.
    const Vec2 at = target->getPosition();
    h.step(10);
    EXPECT_FALSE(scroll()->gliding);
    EXPECT_EQ(target->getPosition(), at);
    h.touchUp(1, Vec2(700, 500));
}

TEST_P(Scroll, ADestroyedTargetIsNeverMoved) {
    scroll()->initScroll(0, 0, -5000, 5000, 1, target);
    flick(Vec2(700, 500), Vec2(0, 1), Vec2(0, 30), 5);
    ASSERT_TRUE(scroll()->gliding);
    // The scroller does not keep its target alive. Once the scene lets go of it, the pointer has
    // to read as null, and the update and touches below must cope with that.
    target->removeFromParent();
    h.step(2);
    EXPECT_EQ(scroll()->getTarget(), nullptr);
    scroll()->update(1.0f / 60);
    h.touchDown(1, Vec2(700, 500));
    h.touchMove(1, Vec2(700, 600));
    h.touchUp(1, Vec2(700, 600));

    // A new target ends the glide and forgets the flick.
    Node* other = Node::create();
    page->getParent()->addChild(other);
    // Set by hand to show what a new target clears. The later call with the same target changes
    // only the bounds and must leave the flick as it is.
    scroll()->gliding = true;
    scroll()->flickStartY = 5;
    scroll()->initScroll(0, 0, -10, 10, 1, other);
    EXPECT_FALSE(scroll()->gliding);
    EXPECT_EQ(scroll()->flickStartY, 0);
    scroll()->flickStartY = 5;
    scroll()->initScroll(0, 0, -20, 20, 1, other);
    EXPECT_EQ(scroll()->flickStartY, 5);
}

// Runs each test of the fixture twice, with the value as its frame rate.
INSTANTIATE_TEST_SUITE_P(FramesPerSecond, Scroll, ::testing::Values(60, 30));

} // namespace
