/*
 * Checks ORVTouch, the helper that ORVGestures::createTouch attaches to a node to report touches
 * on it. Most tests place a square node in a scene, run the scene and send touches through the
 * Harness, then read how often each callback ran. The last one calls the helper's handlers
 * directly. The point where a touch begins decides whether its later moves and its end are
 * reported at all.
 */
#include "stage/core/Touch.h"
#include "Utils/ORVGestures.h"
#include "Utils/ORVTouch.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using stage::Vec2;
using stage::testing::Harness;

namespace {
struct Calls {
    int began = 0, moved = 0, ended = 0;
};

// Makes a 100 x 100 node with its lower left corner at the given position, so (100, 100) covers
// 100 to 200 on both axes within the parent.
stage::Node* target(stage::Node* parent, const Vec2& position) {
    stage::Node* node = stage::Node::create();
    node->setContentSize(stage::Size(100, 100));
    node->setPosition(position);
    parent->addChild(node);
    return node;
}

// The callbacks hold a reference to calls, so the counters must live as long as touches can
// arrive.
ORVTouch* watch(stage::Node* node, Calls& calls) {
    ORVTouch* helper = ORVGestures::createTouch(node);
    helper->setOnTouchBeganEventListener([&calls](stage::Touch*, stage::Event*) { ++calls.began; });
    helper->setOnTouchMovedEventListener([&calls](stage::Touch*, stage::Event*) { ++calls.moved; });
    helper->setOnTouchEndedEventListener([&calls](stage::Touch*, stage::Event*) { ++calls.ended; });
    return helper;
}
} // namespace

TEST(ORVTouch, FollowsOnlyTouchesThatBeginOnTheNode) {
    Harness h;
    stage::Scene* scene = stage::Scene::create();
    stage::Node* layer = stage::Node::create();
    layer->setPosition(Vec2(200, 300)); // the hit test works in the watched node's parent space
    scene->addChild(layer);
    Calls calls;
    // With the layer's offset the node covers (300, 400) to (400, 500) in the scene.
    ORVTouch* helper = watch(target(layer, Vec2(100, 100)), calls);
    h.runScene(scene);
    EXPECT_EQ(helper->getParent(), helper->watchedNode);

    // Begins outside, moves in: nothing.
    h.touchDown(1, Vec2(50, 50));
    // This point lies on the node, but the touch began outside, so neither the move nor the end
    // counts.
    h.touchMove(1, Vec2(350, 450));
    h.touchUp(1, Vec2(350, 450));
    EXPECT_EQ(calls.began + calls.moved + calls.ended, 0);

    // Begins inside, moves inside, leaves, lifts outside.
    h.touchDown(1, Vec2(320, 420));
    h.touchMove(1, Vec2(330, 430));
    // Off the node, so this move is not reported, while the touch itself is still followed.
    h.touchMove(1, Vec2(900, 900));
    h.touchUp(1, Vec2(900, 900));
    EXPECT_EQ(calls.began, 1);
    EXPECT_EQ(calls.moved, 1);
    // The end is reported even though the finger lifts outside, so a callback that started
    // something on began can rely on finishing it.
    EXPECT_EQ(calls.ended, 1);
}

TEST(ORVTouch, TouchesAreNotSwallowed) {
    Harness h;
    stage::Scene* scene = stage::Scene::create();
    Calls lower, upper;
    watch(target(scene, Vec2(100, 100)), lower);
    stage::Node* top = target(scene, Vec2(120, 120));
    watch(top, upper);
    h.runScene(scene);
    // The nodes cover 100 to 200 and 120 to 220, so (150, 150) lies on both, and the upper one
    // must let the touch through to the lower.
    h.tap(Vec2(150, 150));
    EXPECT_EQ(lower.began, 1);
    EXPECT_EQ(upper.began, 1);
    EXPECT_EQ(ORVGestures::createTouch(nullptr), nullptr);
}

TEST(ORVTouch, AHelperWithoutCallbacksStillClaimsATouchThatBeginsInside) {
    Harness h;
    stage::Scene* scene = stage::Scene::create();
    ORVTouch* helper = ORVGestures::createTouch(target(scene, Vec2(100, 100)));
    h.runScene(scene);
    stage::Touch inside, outside;
    inside.setTouchInfo(1, Vec2(150, 150), 2048);
    outside.setTouchInfo(2, Vec2(50, 50), 2048);
    // The return value decides whether the rest of the touch is followed, and it depends on the
    // position alone, not on a callback being set.
    EXPECT_TRUE(helper->onTouchBegan(&inside, nullptr));
    EXPECT_FALSE(helper->onTouchBegan(&outside, nullptr));
    // There is nothing to count here; the point is that both handlers run with no callback set.
    helper->onTouchMoved(&inside, nullptr);
    helper->onTouchEnded(&inside, nullptr);
}
