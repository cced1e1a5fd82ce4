// TSimpleGestureRecognizer fed by a touch listener of the harness: injected touches, the engine's
// simulated clock and the scheduler's timers.

#include "Gestures/TGestureHandler.h"
#include "Gestures/TGestureLongPress.h"
#include "Gestures/TGesturePan.h"
#include "Gestures/TGesturePinch.h"
#include "Gestures/TGestureRotation.h"
#include "Gestures/TGestureSwipe.h"
#include "Gestures/TGestureTap.h"
#include "Gestures/TSimpleGestureRecognizer.h"
#include "stage/core/Clock.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Scheduler.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace stage;
using stage::testing::Harness;

namespace {

// Feeds injected touches to a TSimpleGestureRecognizer and checks which gestures it reports, when,
// and with which numbers. A fixed-priority listener forwards each touch to the recogniser, which
// calls the Recorder, and that keeps a Seen entry per gesture in order of arrival. Taps and long
// presses hang on scheduler timers, so a test must step time after the last touch before it looks.
// Tests that run several cases call init() and empty the recorder between them.
struct Seen {
    std::string kind;
    int id = 0;
    double time = 0;
    float value = 0; // clicks, scale, degrees or duration
    Vec2 location;
};

// Copies what the tests need at the moment of the callback, so no gesture object has to outlive
// it.
struct Recorder : TGestureHandler {
    std::vector<Seen> seen;
    void add(const char* kind, TGesture* g, float value) {
        seen.push_back({kind, g->getID(), Clock::nowSeconds(), value, g->getLocation()});
    }
    bool onGestureTap(TGestureTap* g) override {
        // Single and double taps arrive through this one callback, and only the number of clicks
        // tells them apart.
        add(g->getNumClicks() == 2 ? "double" : "tap", g, g->getNumClicks());
        return true;
    }
    bool onGestureLongPress(TGestureLongPress* g) override {
        add("long", g, g->getThreshold());
        return true;
    }
    bool onGesturePan(TGesturePan* g) override {
        // Only the horizontal part is kept, which is enough for the level drags used here.
        add("pan", g, g->getTranslation().x);
        return true;
    }
    bool onGesturePinch(TGesturePinch* g) override {
        add("pinch", g, g->getScale());
        return true;
    }
    bool onGestureRotation(TGestureRotation* g) override {
        add("rotation", g, g->getRotation());
        return true;
    }
    bool onGestureSwipe(TGestureSwipe* g) override {
        add("swipe", g, g->getDuration());
        return true;
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        for (const Seen& s : seen)
            k.push_back(s.kind);
        return k;
    }
    // Adds each comparison as 0 or 1.
    int count(const std::string& kind) const {
        int n = 0;
        for (const Seen& s : seen)
            n += s.kind == kind;
        return n;
    }
};

class Gestures : public ::testing::Test {
protected:
    void SetUp() override {
        h.runScene(Scene::create());
        recognizer = TSimpleGestureRecognizer::create();
        // The recogniser is used over many frames, so the fixture takes its own reference.
        // TearDown gives it back, unless a test has done so and set the pointer to null.
        recognizer->retain();
        recognizer->setGestureHandler(&recorder);
        listener = EventListenerTouchOneByOne::create();
        // The recogniser's owner forwards every event while it holds one.
        listener->onTouchBegan = [this](Touch* t, Event* e) {
            // The recogniser's answer is reversed: when it returns false the listener claims the
            // touch, and so goes on to get its moves and its end.
            return !recognizer || !recognizer->onTouchBegan(t, e);
        };
        listener->onTouchMoved = [this](Touch* t, Event* e) {
            // The pointer is tested on each event because a test may free the recogniser while a
            // finger is down, and the events of that finger keep coming.
            if (recognizer) recognizer->onTouchMoved(t, e);
        };
        listener->onTouchEnded = [this](Touch* t, Event* e) {
            if (recognizer) recognizer->onTouchEnded(t, e);
        };
        listener->onTouchCancelled = [this](Touch* t, Event* e) {
            if (recognizer) recognizer->onTouchCancelled(t, e);
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        if (recognizer) recognizer->release();
    }

    // Down, held `seconds` (in frames), up, at one point.
    void press(const Vec2& at, double seconds, int id = 1) {
        h.touchDown(id, at);
        // Time runs while the finger is down, so a long press can fire here, before the lift.
        h.stepSeconds(seconds);
        h.touchUp(id, at);
    }
    // Two fingers `apart` points apart on a horizontal line; both have moved once in place.
    void twoFingers(float apart) {
        h.touchDown(1, Vec2(500, 500));
        h.touchDown(2, Vec2(500 + apart, 500));
        h.touchMove(2, Vec2(500 + apart, 500));
    }

    Harness h;
    TSimpleGestureRecognizer* recognizer = nullptr;
    EventListenerTouchOneByOne* listener = nullptr;
    Recorder recorder;
};

} // namespace

TEST_F(Gestures, AFingerHeldStillASecondIsALongPressAndNotATap) {
    const double down = Clock::nowSeconds();
    press(Vec2(300, 300), 1.1);
    // Longer than the 0.3 s a tap is held back, so a tap wrongly following the long press would be
    // seen.
    h.stepSeconds(0.5);
    ASSERT_EQ(recorder.kinds(), std::vector<std::string>{"long"});
    // Timers fire on frames, so the time may be off by one frame, 1/60 s.
    EXPECT_NEAR(recorder.seen[0].time - down, 1.0, 1.0 / 60 + 1e-6);
    EXPECT_FLOAT_EQ(recorder.seen[0].value, 1.0f);
    EXPECT_EQ(recorder.seen[0].location, Vec2(300, 300));

    // Lifted at 0.9 s: a tap, 0.3 s after the lift (it waits for a second tap).
    recorder.seen.clear();
    press(Vec2(300, 300), 0.9);
    const double up = Clock::nowSeconds();
    h.stepSeconds(0.5);
    ASSERT_EQ(recorder.kinds(), std::vector<std::string>{"tap"});
    EXPECT_NEAR(recorder.seen[0].time - up, 0.3, 1.0 / 60 + 1e-6);
}

TEST_F(Gestures, TwoQuickTapsMakeOneDoubleTapAndASlowSecondLiftLetsTheSingleThroughFirst) {
    struct Case {
        const char* name;
        bool requiresFail;
        float apart;
        double secondHeld; // the second tap comes down 0.2 s after the first lift
        std::vector<std::string> expected;
    };
    // A single tap waits 0.3 s after its lift. In the first row the second lift comes at 0.2 +
    // 0.05 = 0.25 s, so only the double is reported. In the second it comes at 0.4 s, when the
    // single has already gone out. Without waiting, each lift gives its tap at once and the second
    // adds the double. Taps 10 points apart still pair up, and 25 apart do not.
    const Case cases[] = {
        {"quick", true, 10, 0.05, {"double"}},
        {"second lift late", true, 10, 0.2, {"tap", "double"}},
        {"no waiting", false, 10, 0.05, {"tap", "tap", "double"}},
        {"far apart", false, 25, 0.05, {"tap", "tap"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one recogniser, so it is initialised anew first and given the row's
        // setting afterwards.
        recognizer->init();
        recognizer->setTapRequiresDoubleTapRecognitionToFail(c.requiresFail);
        recorder.seen.clear();
        press(Vec2(400, 400), 0.1);
        h.stepSeconds(0.2);
        press(Vec2(400 + c.apart, 400), c.secondHeld);
        h.stepSeconds(0.6);
        EXPECT_EQ(recorder.kinds(), c.expected);
    }
}

TEST_F(Gestures, SlowDragsAreTapsAndFlicksAreSwipesOnlyWhenQuick) {
    struct Case {
        const char* name;
        float step;      // points per move event
        int moves;       // one a frame
        double liftedAt; // seconds after the touch-down
        std::vector<std::string> expected;
    };
    // The step per move tells a drag from a flick, not the distance covered: 40 moves of 8 points
    // make 320 and still end as a tap, while 3 moves of 30 make only 90. A flick lifted after 0.4
    // s is too slow for a swipe and gives nothing. The drag is lifted at 0.9 s, before a long
    // press.
    const Case cases[] = {
        {"slow drag", 8, 40, 0.9, {"tap"}},
        {"quick flick", 30, 3, 0.2, {"swipe"}},
        {"slow flick", 30, 3, 0.4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recognizer->init();
        // Pans would otherwise be recorded among the kinds compared below.
        recognizer->setPanEnabled(false);
        recorder.seen.clear();
        const double down = Clock::nowSeconds();
        h.touchDown(1, Vec2(200, 200));
        Vec2 at(200, 200);
        for (int i = 0; i < c.moves; ++i) {
            h.step(1);
            at += Vec2(c.step, 0);
            h.touchMove(1, at);
        }
        // Waits out what the moves left over. The slow drag spends 40 frames, about 0.67 s, on
        // moving, so some 0.23 s remain until 0.9 s.
        h.stepSeconds(c.liftedAt - (Clock::nowSeconds() - down));
        h.touchUp(1, at);
        h.stepSeconds(0.5);
        EXPECT_EQ(recorder.kinds(), c.expected);
        if (c.expected == std::vector<std::string>{"swipe"}) {
            EXPECT_NEAR(recorder.seen[0].value, 0.2f, 0.02f);
        }
    }
}

TEST_F(Gestures, AOneFingerDragPansEveryMoveUnderOneIdAndTheNextDragTakesTheNext) {
    for (int drag = 0; drag < 2; ++drag) {
        recorder.seen.clear();
        h.drag(Vec2(100, 100), Vec2(400, 100), 5);
        ASSERT_EQ(recorder.count("pan"), 5);
        for (const Seen& s : recorder.seen)
            if (s.kind == "pan") {
                EXPECT_EQ(s.id, drag);
                // The translation is that of one move, not the sum since the touch came down: 300
                // points in 5 moves are 60 each.
                EXPECT_FLOAT_EQ(s.value, 60.0f);
            }
        // Lets whatever is still waiting on a timer finish before the next drag begins.
        h.stepSeconds(0.5);
    }
}

TEST_F(Gestures, APinchNeedsAChangeOverTheToleranceAtTheFirstTwoFingerStep) {
    struct Case {
        float now; // finger distance after the first finger's move; they came down 100 apart
        bool pinch;
        float scale;
    };
    // The scale is the new distance over the first one, 112 / 100 = 1.12 or 90 / 100 = 0.9. The
    // rows stand on either side of the limits: 11 points wider or 9 closer is not enough.
    const Case cases[] = {{111, false, 0}, {112, true, 1.12f}, {91, false, 0}, {90, true, 0.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        recognizer->init();
        recorder.seen.clear();
        twoFingers(100);
        // The second finger stays at x = 600, so this x leaves the fingers c.now apart; for 112 it
        // is 488. The second has already moved in twoFingers, so this is the first step with both
        // moved.
        h.touchMove(1, Vec2(600 - c.now, 500));
        EXPECT_EQ(recorder.count("pinch"), c.pinch ? 1 : 0);
        if (c.pinch) {
            for (const Seen& s : recorder.seen)
                if (s.kind == "pinch") {
                    EXPECT_NEAR(s.value, c.scale, 1e-4f);
                }
        }
        h.touchUp(1, Vec2(600 - c.now, 500));
        h.touchUp(2, Vec2(600, 500));
        h.stepSeconds(0.5);
    }
    // Without pinches the rotation still comes.
    recognizer->init();
    recognizer->setPinchEnabled(false);
    recorder.seen.clear();
    twoFingers(100);
    // The distance grows from 100 to 150, far over the pinch limit, so it is the switch that keeps
    // the pinch away. The rotation is reported although the line between the fingers has not
    // turned.
    h.touchMove(1, Vec2(450, 500));
    EXPECT_EQ(recorder.count("pinch"), 0);
    EXPECT_EQ(recorder.count("rotation"), 1);
}

TEST_F(Gestures, TwoFingersTurnOnlyOnceBothHaveMovedAndNeverGiveNaN) {
    // Only the first finger moved.
    h.touchDown(1, Vec2(500, 500));
    h.touchDown(2, Vec2(600, 500));
    h.touchMove(1, Vec2(400, 500));
    h.touchMove(1, Vec2(500, 500));
    // Not even a pan is reported: with two fingers down, the moves of one are no drag.
    EXPECT_TRUE(recorder.seen.empty());
    // The second turns a quarter clockwise about their midpoint.
    h.touchMove(2, Vec2(550, 450));
    ASSERT_EQ(recorder.count("rotation"), 1);
    EXPECT_NEAR(recorder.seen.back().value, 90.0f, 0.01f);
    // The location is the midpoint of where the fingers came down, (500, 500) and (600, 500), not
    // of where they are now.
    EXPECT_EQ(recorder.seen.back().location, Vec2(550, 500));
    // On round: the angle is measured from where the second finger came down.
    const float r = 50 / std::sqrt(2.0f);
    // On a circle of 50 points about (550, 500) this is another 45 degrees on. The value expected
    // is 135 and not 45, because the angle adds up from the start.
    h.touchMove(2, Vec2(550 - r, 500 - r));
    EXPECT_EQ(recorder.count("rotation"), 2);
    EXPECT_NEAR(recorder.seen.back().value, 135.0f, 0.01f);
    h.touchUp(1, Vec2(500, 500));
    h.touchUp(2, Vec2(550, 450));

    recognizer->init();
    recognizer->setRotationEnabled(false);
    recorder.seen.clear();
    twoFingers(100);
    // With rotation on, this would turn the line between the fingers, so the count of zero comes
    // from the switch.
    h.touchMove(1, Vec2(500, 600));
    EXPECT_EQ(recorder.count("rotation"), 0);
    h.touchUp(1, Vec2(500, 600));
    h.touchUp(2, Vec2(600, 500));

    // Both fingers on one point.
    recognizer->init();
    recorder.seen.clear();
    // A starting distance of 0 cannot serve as a divisor, so no scale may come of it. The moves
    // below part the fingers and bring them together again at (600, 500), and each value reported
    // has to stay finite.
    twoFingers(0);
    h.touchMove(1, Vec2(500, 500));
    h.touchMove(2, Vec2(600, 500));
    h.touchMove(1, Vec2(600, 500));
    for (const Seen& s : recorder.seen)
        EXPECT_TRUE(std::isfinite(s.value)) << s.kind;
    EXPECT_EQ(recorder.count("pinch"), 0);
}

TEST_F(Gestures, IdsStartAtZeroForEachKindAndNoTimerOutlivesTheRecognizer) {
    EXPECT_EQ(recognizer->getLastTapID(), -1);
    // Asking for the next id does not use it up: the first tap further down still gets 0.
    EXPECT_EQ(recognizer->getNextTapID(), 0);
    press(Vec2(100, 100), 1.1);                // a long press
    h.drag(Vec2(100, 100), Vec2(300, 100), 2); // pans, then a swipe
    press(Vec2(700, 700), 0.1);                // a tap
    h.stepSeconds(0.5);
    twoFingers(100);
    h.touchMove(1, Vec2(300, 500)); // a pinch and a rotation
    for (const char* kind : {"long", "pan", "swipe", "tap", "pinch", "rotation"}) {
        bool found = false;
        for (const Seen& s : recorder.seen)
            if (s.kind == kind && !found) {
                // Only the first gesture of each kind is checked, since later ones of that kind
                // may carry higher ids.
                EXPECT_EQ(s.id, 0) << kind;
                found = true;
            }
        EXPECT_TRUE(found) << kind;
    }
    h.touchUp(1, Vec2(300, 500));
    h.touchUp(2, Vec2(600, 500));
    EXPECT_FLOAT_EQ(recognizer->getRotationFingersDistanceChangeTolerance(), 0.5f);

    // Freed with a deferred tap and a long press pending: no callback comes afterwards.
    h.stepSeconds(0.5);
    // The lift leaves a tap waiting 0.3 s, and the next touch starts the one-second long press.
    // After another 0.2 s neither is due, so both timers are pending when the recogniser is freed.
    press(Vec2(100, 100), 0.05);
    h.touchDown(1, Vec2(100, 100));
    h.stepSeconds(0.2);
    recorder.seen.clear();
    // Keeps the address for the scheduler queries after the release; it must not be dereferenced
    // then.
    const void* gone = recognizer;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const SEL_SCHEDULE timers[] = {static_cast<SEL_SCHEDULE>(&TSimpleGestureRecognizer::onLongPressActivate),
                                   static_cast<SEL_SCHEDULE>(&TSimpleGestureRecognizer::onTapActivate)};
    for (SEL_SCHEDULE timer : timers)
        EXPECT_TRUE(scheduler->isScheduled(timer, recognizer));
    recognizer->release();
    // With the pointer null, the listener stops forwarding and TearDown does not release a second
    // time.
    recognizer = nullptr;
    for (SEL_SCHEDULE timer : timers)
        EXPECT_FALSE(scheduler->isScheduled(timer, static_cast<const Ref*>(gone)));
    // Covers the time at which either timer would have fired.
    h.stepSeconds(1.5);
    h.touchUp(1, Vec2(100, 100));
    EXPECT_TRUE(recorder.seen.empty());
}
