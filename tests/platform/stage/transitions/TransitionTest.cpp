/*
 * Plays scene transitions on a small frame and checks the pixels on the way, the scene left
 * running and the lifecycle callbacks. The fixture runs a red scene; most tests replace it with a
 * transition to the blue one, step to a chosen moment, sample, then step past the end. Sixty steps
 * make one second, and the tests go a few steps beyond a transition's length before expecting the
 * hand-over.
 */
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/nodes/ClippingNode.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/GLHarness.h"
#include "stage/transitions/TransitionScene.h"

#include <gtest/gtest.h>

using namespace stage;

namespace {
// A full-screen scene of one colour that records its lifecycle.
class ColourScene : public Scene {
public:
    // The new scene belongs to the autorelease pool, so a caller that needs it beyond the pool's
    // next drain has to retain it. The fill matches the design size, leaving no uncovered edge.
    static ColourScene* create(const Color4F& colour) {
        auto* s = new ColourScene();
        s->init();
        DrawNode* fill = DrawNode::create();
        fill->drawSolidRect(Vec2(0, 0), Vec2(1536, 2048), colour);
        s->addChild(fill);
        s->autorelease();
        return s;
    }
    // Like the two overrides below, runs the base class first, since Scene's own handling must
    // still happen, and then counts.
    void onEnter() override {
        Scene::onEnter();
        ++entered;
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        ++finished;
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        ++exitStarted;
    }
    // Counts rather than flags, so a callback delivered twice would show as 2.
    int entered = 0, finished = 0, exitStarted = 0;
};

// The book's design size on a small frame.
stage::testing::HarnessOptions options() {
    stage::testing::HarnessOptions o;
    // Both axes shrink by the same factor, 1536 / 96 = 2048 / 128 = 16 design units a pixel, so
    // the scene fills the frame without bars.
    o.frameSize = Size(96, 128);
    o.designSize = Size(1536, 2048);
    return o;
}

class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.hasGL());
        red = ColourScene::create(Color4F(1, 0, 0, 1));
        blue = ColourScene::create(Color4F(0, 0, 1, 1));
        // Tests read the counters and compare the pointers after the director has let a scene go,
        // so the fixture keeps references of its own.
        red->retain();
        blue->retain();
        harness.runScene(red);
    }
    void TearDown() override {
        red->release();
        blue->release();
    }
    // In frame pixels.
    Color4B at(int x, int y) { return harness.pixel(x, y); }

    // Built with the fixture, before SetUp, and destroyed after TearDown, so the scenes are
    // released while the harness still exists.
    stage::testing::GLHarness harness{options()};
    ColourScene* red = nullptr;
    ColourScene* blue = nullptr;
};

// Alpha is left out of the comparison.
void expectNear(Color4B actual, Color4B expected, int tolerance = 8) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}
} // namespace

TEST_F(TransitionTest, FadeShowsTheColourAtItsMidpointAndHandsOverTheLifecycle) {
    bool outgoingFired = false;
    // Due after two seconds, a second later than the transition ends, so it could fire only if the
    // red scene's actions outlived the scene.
    red->runAction(
        Sequence::create(DelayTime::create(2.0f), CallFunc::create([&] { outgoingFired = true; }), nullptr));
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, blue, Color3B(0, 255, 0)));
    harness.step(1);
    // The incoming scene entered when the transition started.
    EXPECT_EQ(blue->entered, 1);
    EXPECT_EQ(blue->finished, 0);
    EXPECT_EQ(red->exitStarted, 1);
    EXPECT_TRUE(Director::getInstance()->getRunningScene()->isTransition());
    harness.step(29); // 0.5 s
    // At the midpoint the fade colour hides both scenes. Green is in neither of them, so it can
    // only come from the transition.
    expectNear(at(64, 64), Color4B(0, 255, 0, 255));
    // 1 + 29 + 32 = 62 steps, two beyond the one-second transition.
    harness.step(32);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), blue);
    EXPECT_EQ(blue->entered, 1);
    EXPECT_EQ(blue->finished, 1);
    EXPECT_FALSE(red->isRunning());
    expectNear(at(64, 64), Color4B(0, 0, 255, 255));
    harness.stepSeconds(2.0);
    EXPECT_FALSE(outgoingFired); // its pending actions died with it
}

TEST_F(TransitionTest, NoTouchIsDispatchedWhileATransitionRuns) {
    int began = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++began;
        return true;
    };
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    Director::getInstance()->replaceScene(TransitionSlideInR::create(1.0f, blue));
    // Half way through the slide, well clear of both ends.
    harness.step(30);
    harness.tap(Vec2(768, 1024));
    EXPECT_EQ(began, 0);
    harness.step(32);
    ASSERT_EQ(Director::getInstance()->getRunningScene(), blue);
    // The same tap now reaches the same listener, so the silence before came from the transition
    // and not from the listener's set-up.
    harness.tap(Vec2(768, 1024));
    EXPECT_EQ(began, 1);
    dispatcher->removeEventListener(listener);
}

TEST_F(TransitionTest, CrossFadeShowsBothScenes) {
    Director::getInstance()->replaceScene(TransitionCrossFade::create(1.0f, blue));
    harness.step(31);
    const Color4B mid = at(64, 64);
    // Half way, each scene gives about half of 255. The tolerance of 20 covers the step or so by
    // which the sample misses the exact middle.
    EXPECT_NEAR(mid.r, 128, 20);
    EXPECT_NEAR(mid.b, 128, 20);
    harness.step(32);
    expectNear(at(64, 64), Color4B(0, 0, 255, 255));
}

TEST_F(TransitionTest, CrossFadeKeepsTheOutgoingScenesClipping) {
    // Green clipped to the left half of the red page.
    DrawNode* left = DrawNode::create();
    left->drawSolidRect(Vec2(0, 0), Vec2(768, 2048), Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(left);
    DrawNode* green = DrawNode::create();
    green->drawSolidRect(Vec2(0, 0), Vec2(1536, 2048), Color4F(0, 1, 0, 1));
    clip->addChild(green);
    red->addChild(clip);
    Director::getInstance()->replaceScene(TransitionCrossFade::create(1.0f, blue));
    harness.step(31);
    // The clip edge at design x 768 is frame x 48, so x = 16 is inside and x = 80 outside. Blue
    // supplies the other half of the mix at both points. If the clipping were lost, green would
    // replace red at x = 80 too.
    const Color4B inside = at(16, 64), outside = at(80, 64);
    EXPECT_NEAR(inside.g, 128, 20);
    EXPECT_LT(inside.r, 20);
    EXPECT_NEAR(outside.r, 128, 20);
    EXPECT_LT(outside.g, 20);
}

TEST_F(TransitionTest, SlideInFromTheRightPushesTheOldSceneOutEasedOut) {
    Director::getInstance()->replaceScene(TransitionSlideInR::create(1.0f, blue));
    harness.step(16); // t = 0.25, eased: sqrt(0.25) = half way
    // The edge between the scenes is near x = 48, and each sample lies 24 pixels from it, which
    // leaves room for a step of timing error.
    expectNear(at(24, 64), Color4B(255, 0, 0, 255));
    expectNear(at(72, 64), Color4B(0, 0, 255, 255));
    harness.step(50);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), blue);
    expectNear(at(10, 64), Color4B(0, 0, 255, 255));
}

TEST_F(TransitionTest, SlideInFromTheLeftIsTheMirrorImage) {
    Director::getInstance()->replaceScene(TransitionSlideInL::create(1.0f, blue));
    harness.step(16);
    // Blue now enters from the left, so at the same moment it covers the half that was still red
    // in the other direction.
    expectNear(at(24, 64), Color4B(0, 0, 255, 255));
    expectNear(at(72, 64), Color4B(255, 0, 0, 255));
}

TEST_F(TransitionTest, PageTurnDrawsBothPagesWithDepthForwardAndBackward) {
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backward" : "forward");
        ColourScene* from = backwards ? blue : red;
        ColourScene* to = backwards ? red : blue;
        // The first round ends on blue, which is where the backward round starts. The scene is set
        // by hand only if that is not so.
        if (Director::getInstance()->getRunningScene() != from) harness.runScene(from);
        // Backward runs the curl in reverse, so 45 of 60 steps leave the page as far curled as 15
        // steps do forward.
        Director::getInstance()->replaceScene(TransitionPageTurn::create(1.0f, to, backwards));
        // A quarter into the curl: it covers part of the page below.
        harness.step(backwards ? 45 : 15);
        int reds = 0, blues = 0;
        // Every fourth pixel each way gives 24 * 32 = 768 samples. Shaded or mixed pixels count
        // for neither colour, and each page needs more than 50 clear ones.
        for (int y = 0; y < 128; y += 4)
            for (int x = 0; x < 96; x += 4) {
                Color4B c = harness.pixel(x, y);
                reds += c.r > 200 && c.b < 60;
                blues += c.b > 200 && c.r < 60;
            }
        EXPECT_GT(reds, 50);
        EXPECT_GT(blues, 50);
        // Either way the total is 65 steps, past the 60 of the transition.
        harness.step(backwards ? 20 : 50);
        EXPECT_EQ(Director::getInstance()->getRunningScene(), to);
        const Color4B done = at(64, 64);
        // Comparing two truth values lets the same pair of checks serve both directions: a colour
        // must be strong exactly when its scene is the target.
        EXPECT_EQ(done.r > 200, to == red);
        EXPECT_EQ(done.b > 200, to == blue);
    }
}
