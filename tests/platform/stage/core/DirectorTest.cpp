/*
 * Checks how the Director fits a design area to the screen, advances its clock, changes scenes and
 * maps screen points to design points. Each test builds a harness, which sets up the view and
 * steps frames on a simulated clock, so times and frame counts can be compared exactly. Sizes and
 * points go through float scaling and are compared with a tolerance.
 */
#include "stage/core/Director.h"
#include "stage/core/Clock.h"
#include "stage/core/GLView.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using namespace stage;
using stage::testing::Harness;
using stage::testing::HarnessOptions;

TEST(Director, DesignResolutionPolicies) {
    struct Case {
        Size frame, design;
        ResolutionPolicy policy;
        Size visible;
        Rect viewport;
        Vec2 origin{0, 0}; // (0, 0) unless the policy crops
    };
    // Show-all takes the smaller scale: min(768/1536, 1366/2048) = 0.5 makes the area 1024 high
    // and leaves bars of (1366 - 1024) / 2 = 171. No-border takes the larger, about 0.667: the
    // area becomes 1024.5 wide and starts at x = -128.25, and about 1151.4 design units stay
    // visible from x = 192.3.
    const Case cases[] = {
        // Tablet: the design area fills the screen.
        {{1536, 2048}, {1536, 2048}, ResolutionPolicy::SHOW_ALL, {1536, 2048}, {0, 0, 1536, 2048}},
        // Show-all on a narrower screen: bars above and below.
        {{768, 1366}, {1536, 2048}, ResolutionPolicy::SHOW_ALL, {1536, 2048}, {0, 171, 768, 1024}},
        // Fixed width: the visible height is frameH * designW / frameW.
        {{1080, 1920},
         {640, 1136},
         ResolutionPolicy::FIXED_WIDTH,
         {640, 1920.0f * 640 / 1080},
         {0, 0, 1080, 1920}},
        {{640, 960}, {640, 1136}, ResolutionPolicy::FIXED_WIDTH, {640, 960}, {0, 0, 640, 960}},
        // No border: the design area covers the screen; the visible part is centred in it.
        {{768, 1366},
         {1536, 2048},
         ResolutionPolicy::NO_BORDER,
         {768.0f * 2048 / 1366, 2048},
         {(768 - 1536.0f * 1366 / 2048) / 2, 0, 1536.0f * 1366 / 2048, 1366},
         {(1536 - 768.0f * 2048 / 1366) / 2, 0}},
        // Fixed height: the visible width is frameW * designH / frameH.
        {{1080, 1920},
         {640, 1136},
         ResolutionPolicy::FIXED_HEIGHT,
         {1080.0f * 1136 / 1920, 1136},
         {0, 0, 1080, 1920}},
        // Exact fit: each axis scales on its own.
        {{1000, 1000}, {500, 250}, ResolutionPolicy::EXACT_FIT, {500, 250}, {0, 0, 1000, 1000}},
    };
    for (const Case& c : cases) {
        HarnessOptions options;
        options.frameSize = c.frame;
        options.designSize = c.design;
        options.policy = c.policy;
        // A new harness for each case, so no view size or policy carries over.
        Harness h(options);
        Director* d = Director::getInstance();
        EXPECT_TRUE(Vec2(d->getVisibleSize()).fuzzyEquals(Vec2(c.visible), 0.01f))
            << d->getVisibleSize().width << "x" << d->getVisibleSize().height;
        EXPECT_TRUE(d->getVisibleOrigin().fuzzyEquals(c.origin, 0.01f))
            << d->getVisibleOrigin().x << "," << d->getVisibleOrigin().y;
        const Rect& viewport = h.view()->getViewPortRect();
        EXPECT_TRUE(viewport.origin.fuzzyEquals(c.viewport.origin, 0.01f) &&
                    Vec2(viewport.size).fuzzyEquals(Vec2(c.viewport.size), 0.01f))
            << viewport.origin.y << " " << viewport.size.height;
    }
}

TEST(Director, SimulatedClockAdvancesByTheFrameInterval) {
    Harness h;
    int64_t start = Clock::nowMilliseconds();
    h.step(60);
    // A frame of 1/60 s is not a whole number of milliseconds. Cutting each one to 16 ms would
    // give 960 here, so the fraction has to be carried along.
    EXPECT_EQ(Clock::nowMilliseconds() - start, 1000);
    Director::getInstance()->stopAnimation();
    uint64_t frames = Director::getInstance()->getTotalFrames();
    // While the animation is stopped, steps add nothing to the frame count.
    h.step(10);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames);
    Director::getInstance()->startAnimation();
    h.step(1);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames + 1);
}

TEST(Director, ReplacingTheSceneExitsAndCleansUpTheOldOne) {
    Harness h;
    Scene* first = Scene::create();
    Node* child = Node::create();
    first->addChild(child);
    h.runScene(first);
    // A weak pointer adds no reference, so it can show that the Director let go of the old scene.
    WeakPtr<Scene> weakFirst(first);
    int ticks = 0;
    // An interval of 0 calls this once per frame.
    child->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    h.step(2);
    EXPECT_EQ(ticks, 2);

    // The old scene still updates in the frame that replaces it, then never again.
    Scene* second = Scene::create();
    // runScene runs a frame of its own, which is why ticks reaches 3 without a call to step.
    h.runScene(second);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
    EXPECT_TRUE(second->isRunning());
    EXPECT_EQ(ticks, 3);
    h.step(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(weakFirst);
}

TEST(Director, FramePointsMapToDesignCoordinatesWithYUp) {
    HarnessOptions options;
    options.frameSize = Size(768, 1024);
    options.designSize = Size(1536, 2048);
    Harness h(options);
    // The frame is half the design size and its y axis points down, so the top-left pixel maps to
    // (0, 2048). The second point gives x = 384 / 0.5 = 768 and, at the bottom edge, y = 0.
    Vec2 p = h.view()->convertFramePointToDesign(0, 0); // top-left pixel
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 2048, 1e-3);
    p = h.view()->convertFramePointToDesign(384, 1024);
    EXPECT_NEAR(p.x, 768, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
}
