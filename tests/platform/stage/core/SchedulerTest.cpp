/*
 * Checks when and how often scheduled callbacks run, in what order updates are called, and how
 * functions posted from other threads reach the main loop. The harness advances fixed frames of
 * 1/60 second, so intervals and delays turn into exact frame numbers and counts. Callbacks are
 * filed under a target address, with a key or selector where there is one, and the tests
 * unschedule those whose target or captured locals go away before the harness does.
 */
#include "stage/core/Scheduler.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <thread>

using namespace stage;
using stage::testing::Harness;

namespace {
struct Ticker : Node {
    std::vector<uint64_t> frames;
    void tick(float) { frames.push_back(Director::getInstance()->getTotalFrames()); }
};

// The node has to be in a running scene before the test schedules on it, because schedules of a
// node that has not entered wait.
Ticker* runningTicker(Harness& h) {
    Scene* scene = Scene::create();
    auto* t = createRef<Ticker>();
    scene->addChild(t);
    h.runScene(scene);
    return t;
}
} // namespace

TEST(Scheduler, RepeatNRunsNPlusOneTimesFirstOneIntervalLater) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        std::vector<uint64_t> expectedFrames; // frame numbers counted from the frame after scheduling
    };
    const Case cases[] = {
        {0.1f, 2, 0.0f, {6, 12, 18}}, // 0.1 s = 6 frames at 60 fps
        {0.1f, 0, 0.0f, {6}},
        {0.1f, 1, 0.5f, {30, 36}},     // a delay moves the first run
        {0.0f, 3, 0.0f, {1, 2, 3, 4}}, // interval 0: every frame
    };
    for (const Case& c : cases) {
        Harness h;
        Ticker* t = runningTicker(h);
        uint64_t base = Director::getInstance()->getTotalFrames();
        t->schedule(scheduleSelector(&Ticker::tick), c.interval, c.repeat, c.delay);
        h.step(60);
        // Inside the first frame after scheduling the counter still equals base, so adding 1
        // numbers that frame 1. With interval 0.1 and repeat 2 the ticks land on 6, 12 and 18.
        std::vector<uint64_t> relative;
        for (uint64_t f : t->frames)
            relative.push_back(f - base + 1);
        EXPECT_EQ(relative, c.expectedFrames) << "interval " << c.interval << " repeat " << c.repeat;
        EXPECT_FALSE(t->isScheduled(scheduleSelector(&Ticker::tick)));
    }
}

TEST(Scheduler, ShortIntervalsRunSeveralTimesPerFrameAndKeepTheirCount) {
    Harness h;
    Ticker* t = runningTicker(h);
    int runs = 0;
    // A frame of about 0.0167 s spans more than one interval. Repeat 10 means 11 runs, due after
    // 0.11 s or about 7 frames; the remaining frames show that the count is not exceeded.
    t->schedule([&](float) { ++runs; }, 0.01f, 10, 0.0f, "pulse");
    h.step(60);
    EXPECT_EQ(runs, 11);
}

TEST(Scheduler, OneShotsByKeyAreReplacedAndCancelled) {
    Harness h;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    struct Target : Ref {
    } target;
    int first = 0, second = 0, cancelled = 0;
    // Interval 0 and repeat 0 with a delay make a one-shot. The 90 frames stepped below are 1.5 s,
    // past all three delays, so a count of 0 means replaced or cancelled and not merely pending.
    scheduler->schedule([&](float) { ++first; }, &target, 0, 0, 1.0f, false, "press");
    scheduler->schedule([&](float) { ++second; }, &target, 0, 0, 0.3f, false, "press"); // replaces
    scheduler->schedule([&](float) { ++cancelled; }, &target, 0, 0, 0.2f, false, "tap");
    scheduler->unschedule("tap", &target);
    h.step(90);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(cancelled, 0);

    // A target that goes away first takes its callbacks with it.
    auto* doomed = new Target();
    scheduler->schedule([&](float) { ++cancelled; }, doomed, 0, 0, 0.5f, false, "late");
    // Comes before the release, while the pointer still names a live target.
    scheduler->unscheduleAllForTarget(doomed);
    doomed->release();
    h.step(60);
    EXPECT_EQ(cancelled, 0);
}

TEST(Scheduler, UpdatesRunByPriorityAndCallbacksMayUnscheduleThemselves) {
    Harness h;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::vector<int> order;
    int a = 0, b = 0, c = 0;
    scheduler->scheduleUpdate(&b, 5, false, [&](float) { order.push_back(5); });
    scheduler->scheduleUpdate(&a, -3, false, [&](float) { order.push_back(-3); });
    scheduler->scheduleUpdate(&c, 0, false, [&](float) {
        order.push_back(0);
        scheduler->unscheduleUpdate(&c);
    });
    h.step(2);
    // The callback at priority 0 removes itself during the first frame, yet priority 5 must still
    // run in that frame; the second frame has only -3 and 5.
    EXPECT_EQ(order, (std::vector<int>{-3, 0, 5, -3, 5}));
}

TEST(Scheduler, MainThreadQueueRunsPostedFunctionsNextFrameInOrder) {
    Harness h;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::vector<int> seen;
    std::mutex m;
    std::vector<std::thread> threads;
    // One thread posting in sequence keeps a known order; a second proves thread safety.
    threads.emplace_back([&] {
        for (int i = 0; i < 100; ++i)
            scheduler->runOnMainThread([&seen, i] { seen.push_back(i); });
    });
    threads.emplace_back([&] {
        for (int i = 0; i < 100; ++i)
            scheduler->runOnMainThread([&m] { std::lock_guard<std::mutex> l(m); });
    });
    for (auto& t : threads)
        t.join();
    // Both threads have been joined, so an empty list shows that posting alone runs nothing. The
    // vector needs no lock because the posted functions run in step, on this thread.
    EXPECT_TRUE(seen.empty());
    h.step(1);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);

    // A stopped loop still runs what was posted (the host's callbacks), but nothing else.
    Director::getInstance()->stopAnimation();
    bool posted = false;
    scheduler->runOnMainThread([&] { posted = true; });
    const uint64_t frames = Director::getInstance()->getTotalFrames();
    h.step(1);
    EXPECT_TRUE(posted);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames);
    Director::getInstance()->startAnimation();
    // So does a paused director, which updates nothing.
    posted = false;
    int ticks = 0;
    scheduler->schedule([&](float) { ++ticks; }, &ticks, 0.0f, false, "tick");
    Director::getInstance()->pause();
    scheduler->runOnMainThread([&] { posted = true; });
    h.step(1);
    EXPECT_TRUE(posted);
    EXPECT_EQ(ticks, 0);
    Director::getInstance()->resume();
    // The counter is both target and captured local, and it is destroyed before the harness.
    scheduler->unscheduleAllForTarget(&ticks);

    // Functions posted while the queue runs wait for the next frame.
    bool inner = false;
    // Deferring the inner function keeps one that posts itself again from holding up the frame
    // forever.
    scheduler->runOnMainThread([&] { scheduler->runOnMainThread([&] { inner = true; }); });
    h.step(1);
    EXPECT_FALSE(inner);
    h.step(1);
    EXPECT_TRUE(inner);
}
