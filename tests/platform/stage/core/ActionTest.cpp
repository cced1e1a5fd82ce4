/*
 * Runs actions on nodes inside a live scene and checks position, opacity, rotation or callbacks
 * after a known number of frames. The harness steps the Director at 60 frames a second, so 30
 * steps make half a second and a 60-unit move over one second covers one unit per frame. An action
 * is started with runAction and first takes effect in a later step. Tolerances absorb the rounding
 * of the summed frame times.
 */
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using namespace stage;
using stage::testing::Harness;

namespace {
// Builds a scene with one node and makes it the running scene, so the node has entered by the time
// it is returned. The scene owns the node; callers get a borrowed pointer, and the scene too if
// they pass sceneOut.
Node* runningNode(Harness& h, Scene** sceneOut = nullptr) {
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    h.runScene(scene);
    if (sceneOut) *sceneOut = scene;
    return node;
}

// Records update(t) values; used as a custom interval action.
struct Recorder : ActionInterval {
    // Both pointers are borrowed from the test, so their targets must outlive the action's last
    // update or stop. stops may be null.
    std::vector<float>* seen = nullptr;
    int* stops = nullptr;
    static Recorder* make(float d, std::vector<float>* seen, int* stops = nullptr) {
        auto* r = new Recorder();
        r->initWithDuration(d);
        r->seen = seen;
        r->stops = stops;
        // Hands the creation reference to the pool, so the action lives on only if something
        // retains it, as runAction does.
        r->autorelease();
        return r;
    }
    // The clone writes to the same vector and counter, so calls on either one are recorded
    // together.
    Recorder* clone() const override { return make(_duration, seen, stops); }
    void update(float t) override { seen->push_back(t); }
    void stop() override {
        if (stops) ++*stops;
        ActionInterval::stop();
    }
};
} // namespace

TEST(Actions, RunActionDoesNotStepAtOnceAndWaitsForTheNodeToEnter) {
    Harness h;
    Node* node = runningNode(h);
    node->runAction(MoveTo::create(1.0f, Vec2(60, 0)));
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    h.step(1);
    EXPECT_NEAR(node->getPosition().x, 1.0f, 1e-3);

    Node* detached = Node::create();
    // No parent holds this node yet, so the extra reference keeps it alive through the steps
    // before addChild.
    detached->retain();
    detached->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    // These 30 frames must not count towards the action: after entering, another 30 frames bring x
    // to 30, not 60.
    h.step(30);
    EXPECT_EQ(detached->getPosition(), Vec2(0, 0));
    node->addChild(detached);
    h.step(30);
    EXPECT_NEAR(detached->getPosition().x, 30.0f, 1e-2);
    detached->release();
}

TEST(Actions, FadesStartFromTheCurrentOpacity) {
    Harness h;
    Node* node = runningNode(h);
    node->setOpacity(100);
    node->runAction(FadeIn::create(1.0f));
    h.step(30);
    // Halfway from 100 to 255 is about 177; a fade that began at 0 would be near 128.
    EXPECT_NEAR(node->getOpacity(), 100 + (255 - 100) / 2, 1);
    h.step(30);
    EXPECT_EQ(node->getOpacity(), 255);
    // A zero duration must reach the end value in a single step, without dividing by zero.
    node->runAction(FadeOut::create(0.0f));
    h.step(1);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST(Actions, EaseInOutRateTwoFollowsItsFormula) {
    // The samples include both ends and sit on either side of 0.5, where the formula changes
    // branch. For example 0.25 gives 0.5 * 0.5 * 0.5 = 0.125, and 0.7 gives 1 - 0.5 * 0.6 * 0.6 =
    // 0.82.
    for (float u : {0.0f, 0.1f, 0.25f, 0.4999f, 0.5f, 0.7f, 0.9f, 1.0f}) {
        float expected = u < 0.5f ? 0.5f * (2 * u) * (2 * u) : 1 - 0.5f * (2 - 2 * u) * (2 - 2 * u);
        EXPECT_NEAR(tween::easeInOut(u, 2.0f), expected, 1e-5) << u;
    }
    Harness h;
    Node* node = runningNode(h);
    node->runAction(EaseInOut::create(MoveTo::create(1.0f, Vec2(100, 0)), 2.0f));
    // 15 frames are a quarter of the time, where the eased progress is 0.125, so x is 12.5 instead
    // of 25.
    h.step(15);
    EXPECT_NEAR(node->getPosition().x, 100 * 0.5f * 0.5f * 0.5f, 0.5f);
}

TEST(Actions, SeveralActionsRunTogetherAndStopByTag) {
    Harness h;
    Node* node = runningNode(h);
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    Action* spin = node->runAction(RotateBy::create(1.0f, 90));
    spin->setTag(99);
    h.step(30);
    EXPECT_NEAR(node->getPosition().x, 30, 0.1f);
    EXPECT_NEAR(node->getRotation(), 45, 0.1f);
    // Only the rotation carries the tag: it stays at 45 degrees while the move goes on to 60.
    node->stopActionByTag(99);
    h.step(30);
    EXPECT_NEAR(node->getPosition().x, 60, 0.1f);
    EXPECT_NEAR(node->getRotation(), 45, 0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST(Actions, SequenceRunsEachCallOnceInOrderAndCallbacksMayStartActions) {
    Harness h;
    Node* node = runningNode(h);
    std::vector<std::string> calls;
    node->runAction(Sequence::create(CallFunc::create([&] { calls.push_back("a"); }),
                                     CallFunc::create([&] { calls.push_back("b"); }), DelayTime::create(0.5f),
                                     CallFunc::create([&] {
                                         calls.push_back("c");
                                         node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
                                     }),
                                     nullptr));
    // Calls take no time, so "a" and "b" both run in the first step, which also begins the delay.
    h.step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    // Frame 30 completes the 0.5 s delay and runs "c", which starts a move on the node while its
    // actions are being stepped.
    h.step(29);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    // The move needs 30 frames; one more leaves room for the frame in which it starts.
    h.step(31);
    EXPECT_NEAR(node->getPosition().x, 30, 0.1f);

    // A single large step still runs every part, in order.
    calls.clear();
    node->runAction(
        Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { calls.push_back("x"); }),
                         MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { calls.push_back("y"); })));
    // One frame of a full second covers the whole 0.2 s sequence. Both moves must still add their
    // 10 units, taking x from 30 to 50.
    Director::getInstance()->mainLoop(1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"x", "y"}));
    EXPECT_NEAR(node->getPosition().x, 50, 0.1f);
}

TEST(Actions, RepeatForeverRestartsSeamlesslyAndItsStopReachesTheInnerAction) {
    Harness h;
    Node* node = runningNode(h);
    std::vector<std::string> calls;
    // One cycle: a call, 2 s, a call, 2.04 s in all.
    auto* cycle = Sequence::create(CallFunc::create([&] { calls.push_back("L"); }), DelayTime::create(1.0f),
                                   DelayTime::create(0.02f), CallFunc::create([&] { calls.push_back("R"); }),
                                   DelayTime::create(1.02f));
    node->runAction(RepeatForever::create(cycle));
    // 6.62 s hold three cycles of 2.04 s, ending at 6.12 s. The fourth has run its "L" at once,
    // but its "R" is not due until 7.14 s. Time lost at each restart would add up here.
    h.stepSeconds(2.04 * 3 + 0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"L", "R", "L", "R", "L", "R", "L"}));

    std::vector<float> seen;
    int stops = 0;
    Action* forever = node->runAction(RepeatForever::create(Recorder::make(0.1f, &seen, &stops)));
    // 20 frames are about 0.33 s, so the 0.1 s action restarts several times. The single stop
    // counted below shows that restarts do not call stop, while stopping the outer action does.
    h.step(20);
    node->stopAction(forever);
    EXPECT_EQ(stops, 1);
}

TEST(Actions, AnActionAlreadyRunningIsNotRunTwice) {
    Harness h;
    Node* node = runningNode(h);
    Action* move = MoveBy::create(1.0f, Vec2(60, 0));
    node->runAction(move);
    // The second call must change nothing: the action is neither added again nor restarted.
    node->runAction(move);
    h.step(30);
    EXPECT_NEAR(node->getPosition().x, 30, 0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST(Actions, RemoveSelfInsideASequenceIsSafe) {
    Harness h;
    Scene* scene = nullptr;
    Node* node = runningNode(h, &scene);
    WeakPtr<Node> weak(node);
    bool after = false;
    node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                     CallFunc::create([&] { after = true; })));
    // 10 frames are about 0.17 s, past the 0.1 s delay. Removal drops the scene's reference and
    // the node dies, so the rest of the sequence must not run.
    h.step(10);
    EXPECT_FALSE(weak);
    EXPECT_FALSE(after);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST(Actions, MovesStackWithOtherPositionChanges) {
    Harness h;
    Node* node = runningNode(h);
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    h.step(30);
    // MoveBy adds to the current position instead of recomputing it from its start, so this shift
    // of 10 in y survives and x still reaches 60.
    node->setPosition(node->getPosition() + Vec2(0, 10));
    h.step(30);
    EXPECT_NEAR(node->getPosition().x, 60, 0.1f);
    EXPECT_NEAR(node->getPosition().y, 10, 0.1f);
}

TEST(Actions, RotateToTakesTheShortWayAndClonesAreIndependent) {
    Harness h;
    Node* node = runningNode(h);
    node->setRotation(350);
    node->runAction(RotateTo::create(1.0f, 10));
    // From 350 to 10 the short way is +20 degrees, not -340. Halfway gives 360, which is not
    // wrapped to 0.
    h.step(30);
    EXPECT_NEAR(node->getRotation(), 360, 0.1f);

    Node* other = Node::create();
    node->getParent()->addChild(other);
    auto* original = Sequence::create(ScaleTo::create(0.5f, 2.0f), TintTo::create(0.5f, 10, 20, 30));
    // Clone and original run at the same time on different nodes, so progress or a target shared
    // between them would leave one node unfinished.
    other->runAction(original->clone());
    node->runAction(original);
    h.step(60);
    EXPECT_FLOAT_EQ(other->getScale(), 2.0f);
    EXPECT_EQ(other->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
}
