/*
 * Renders a physics scene into a 128 by 128 GL frame and reads single pixels back to learn when
 * the debug overlay appears and in which colours. A static box and a dynamic circle joined by a
 * pin stay put because gravity is zero, so the same points can be probed under the default mask,
 * the full mask and the shapes-only mask.
 */
#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsJointPin.h"
#include "stage/physics/PhysicsWorld.h"
#include "stage/testing/GLHarness.h"

#include <gtest/gtest.h>

using namespace stage;

TEST(PhysicsDebugDraw, ShapesAndJointsAreDrawnOverTheSceneWhenAsked) {
    stage::testing::HarnessOptions options;
    options.frameSize = Size(128, 128);
    stage::testing::GLHarness h(options);
    ASSERT_TRUE(h.hasGL());
    Scene* scene = Scene::createWithPhysics();
    PhysicsWorld* world = scene->getPhysicsWorld();
    world->setGravity(Vec2::ZERO);
    h.runScene(scene);
    auto add = [&](PhysicsBody* body, const Vec2& at) {
        Node* node = Node::create();
        node->setPosition(at);
        node->setPhysicsBody(body);
        scene->addChild(node);
    };
    PhysicsBody* wall = PhysicsBody::createBox(Size(30, 30));
    wall->setDynamic(false);
    add(wall, Vec2(32, 32));
    PhysicsBody* ball = PhysicsBody::createCircle(12);
    add(ball, Vec2(96, 96));
    world->addJoint(PhysicsJointPin::create(wall, ball, Vec2(64, 64)));

    h.step();
    EXPECT_EQ(h.pixelAt(Vec2(32, 32)), Color4B(0, 0, 0, 255)) << "off by default";

    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_ALL);
    h.step();
    // The box covers 17 to 47 on both axes, so (36, 26) is inside it; (92, 104) is about 9 points
    // from the circle's centre, within its radius of 12.
    const Color4B still = h.pixelAt(Vec2(36, 26)); // off the joint's lines
    const Color4B moving = h.pixelAt(Vec2(92, 104));
    const Color4B joint = h.pixelAt(Vec2(64, 64));
    EXPECT_GT(still.g, still.r + 20) << "a body that does not move is green";
    EXPECT_GT(moving.r, moving.g + 20) << "a dynamic body is red";
    EXPECT_GT(joint.b, joint.r + 50) << "the pin's anchor is blue";
    EXPECT_EQ(h.pixelAt(Vec2(110, 20)), Color4B(0, 0, 0, 255));

    world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_SHAPE);
    h.step();
    EXPECT_EQ(h.pixelAt(Vec2(64, 64)), Color4B(0, 0, 0, 255)) << "joints off";
}
