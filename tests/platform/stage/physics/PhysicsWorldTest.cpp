/*
 * Runs small physics scenes frame by frame and compares bodies, nodes and joints with values
 * worked out by hand. Bodies enter the world when their node joins the running scene and leave it
 * with the node, taking their joints along; the tests follow that membership first, then the
 * exchange of position and rotation between node and body, then the clock. Frames last a sixtieth
 * of a second and are split into fixed steps, which is why distances can be predicted closely.
 * Each test builds its own scene, so no state passes from one to the next.
 */
#include "PhysicsTestScene.h"

#include "stage/physics/PhysicsJointPin.h"
#include "stage/physics/PhysicsShape.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace stage;
using physics_test::PhysicsTestScene;

TEST(PhysicsWorld, OnlyPhysicsScenesHaveAWorld) {
    stage::testing::Harness h;
    Scene* plain = Scene::create();
    EXPECT_EQ(plain->getPhysicsWorld(), nullptr);
    Scene* physics = Scene::createWithPhysics();
    ASSERT_NE(physics->getPhysicsWorld(), nullptr);
    EXPECT_EQ(physics->getPhysicsWorld()->getScene(), physics);
    EXPECT_EQ(physics->getPhysicsWorld()->getGravity(), PhysicsWorld::DEFAULT_GRAVITY);
    EXPECT_EQ(physics->getPhysicsWorld()->getSpeed(), 1.0f);

    // A body in a plain scene is never simulated.
    h.runScene(plain);
    Node* node = Node::create();
    node->setPhysicsBody(PhysicsBody::createCircle(10));
    plain->addChild(node);
    h.step(10);
    EXPECT_EQ(node->getPhysicsBody()->getWorld(), nullptr);
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);
}

TEST(PhysicsWorld, BodiesAreSimulatedWhileTheirNodesRunInTheScene) {
    PhysicsTestScene t;
    PhysicsBody* body = PhysicsBody::createCircle(10);
    Node* node = Node::create();
    node->setPhysicsBody(body);
    EXPECT_EQ(body->getNode(), node);
    EXPECT_EQ(body->getWorld(), nullptr);

    t.scene->addChild(node);
    EXPECT_EQ(body->getWorld(), t.world);
    EXPECT_EQ(t.world->getAllBodies(), std::vector<PhysicsBody*>{body});

    // The extra reference keeps the node alive between leaving the scene and joining its new
    // parent; it is given back only after the parent has the node.
    node->retain();
    // Without cleanup the node keeps its body, which is why the same body is back in the world
    // once the node is added again, this time one level deeper.
    node->removeFromParentAndCleanup(false);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_TRUE(t.world->getAllBodies().empty());
    Node* parent = Node::create();
    t.scene->addChild(parent);
    parent->addChild(node);
    node->release();
    EXPECT_EQ(body->getWorld(), t.world);

    // Replacing or dropping the body of a running node takes the old one out.
    PhysicsBody* other = PhysicsBody::createBox(Size(10, 10));
    node->setPhysicsBody(other);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(body->getNode(), nullptr);
    EXPECT_EQ(other->getWorld(), t.world);
    // A body belongs to one node.
    Node* thief = Node::create();
    // The second claim is refused, not treated as a transfer: the new node stays without a body
    // and the first owner keeps its own.
    thief->setPhysicsBody(other);
    EXPECT_EQ(thief->getPhysicsBody(), nullptr);
    EXPECT_EQ(other->getNode(), node);
    node->setPhysicsBody(nullptr);
    EXPECT_TRUE(t.world->getAllBodies().empty());
    EXPECT_EQ(other->getNode(), nullptr);
}

TEST(PhysicsWorld, RemovingANodeWithCleanupRemovesItsBodyAndItsJoints) {
    PhysicsTestScene t(Vec2(0, -1000));
    PhysicsBody* anchor = PhysicsTestScene::staticBody();
    PhysicsBody* ball = PhysicsBody::createCircle(10);
    PhysicsBody* other = PhysicsBody::createCircle(10);
    Node* anchorNode = t.add(anchor, Vec2(500, 500));
    t.add(ball, Vec2(500, 400));
    t.add(other, Vec2(800, 400));
    // Pins are placed in scene coordinates. This one sits at the anchor's centre, 100 points above
    // the ball, and the next lies halfway between the two balls.
    PhysicsJointPin* hold = PhysicsJointPin::create(anchor, ball, Vec2(500, 500));
    PhysicsJointPin* link = PhysicsJointPin::create(ball, other, Vec2(650, 400));
    ASSERT_TRUE(t.world->addJoint(hold));
    ASSERT_TRUE(t.world->addJoint(link));
    const RefPtr<PhysicsJoint> keepHold(hold); // the world lets go of it
    EXPECT_EQ(ball->getJoints().size(), 2u);
    t.step(30);
    // Falling freely for 30 frames, the ball would drop about 1000 * 0.5 * 0.5 / 2 = 125 points,
    // to 275, so a height above 350 needs the pin.
    EXPECT_GT(ball->getPosition().y, 350.0f) << "held by the pin";

    // Only the joint that touches the removed body goes with it. The link between the two balls
    // survives, since both its bodies are still in the world.
    anchorNode->removeFromParentAndCleanup(true);
    EXPECT_EQ(anchor->getWorld(), nullptr);
    EXPECT_EQ(hold->getWorld(), nullptr);
    EXPECT_EQ(t.world->getAllJoints(), std::vector<PhysicsJoint*>{link});
    EXPECT_EQ(ball->getJoints(), std::vector<PhysicsJoint*>{link});
    EXPECT_TRUE(anchor->getJoints().empty());
    const float y = ball->getPosition().y;
    t.step(30);
    // Half a second of free fall from near rest is about 125 points, so 100 leaves room for the
    // motion the ball already had.
    EXPECT_LT(ball->getPosition().y, y - 100) << "falls once the pin is gone";

    // The node that goes and is destroyed takes nothing of the world with it but its own.
    ball->getNode()->removeFromParentAndCleanup(true);
    t.step(); // the removed nodes are released
    EXPECT_TRUE(t.world->getAllJoints().empty());
    EXPECT_TRUE(other->getJoints().empty());
    EXPECT_EQ(t.world->getAllBodies(), std::vector<PhysicsBody*>{other});
    // Further frames make the world simulate after the removal, so that a reference left behind to
    // a released body or joint would have a chance to show.
    t.step(10);
}

TEST(PhysicsWorld, JointsNeedBothBodiesInTheWorld) {
    PhysicsTestScene t;
    PhysicsBody* a = PhysicsBody::createCircle(10);
    PhysicsBody* b = PhysicsBody::createCircle(10);
    t.add(a, Vec2(100, 100));
    Node* outside = Node::create();
    outside->setPosition(Vec2(150, 100));
    outside->setPhysicsBody(b);
    // Creating a pin needs two different bodies and a finite point, but not a world; membership is
    // checked by addJoint, which can be tried again with the same pin after a refusal.
    PhysicsJointPin* pin = PhysicsJointPin::create(a, b, Vec2(100, 100));
    ASSERT_NE(pin, nullptr);
    EXPECT_FALSE(t.world->addJoint(pin));
    t.scene->addChild(outside);
    EXPECT_TRUE(t.world->addJoint(pin));
    EXPECT_FALSE(t.world->addJoint(pin)) << "once only";
    EXPECT_EQ(PhysicsJointPin::create(a, a, Vec2(0, 0)), nullptr);
    EXPECT_EQ(PhysicsJointPin::create(a, nullptr, Vec2(0, 0)), nullptr);
    EXPECT_EQ(PhysicsJointPin::create(a, b, Vec2(NAN, 0)), nullptr);

    // A joint between two bodies the simulation does not move waits, harmlessly.
    a->setDynamic(false);
    b->setDynamic(false);
    t.step(5);
    b->setDynamic(true);
    // The body's centre is 50 points right of the pin, so an upward velocity is at right angles to
    // the arm and becomes a swing, roughly 50 points of arc in half a second.
    b->setVelocity(Vec2(0, 100));
    t.step(30);
    // The pin was created at (100, 100) while this body's centre was at (150, 100), which makes
    // (-50, 0) the pinned point in the body's own frame.
    EXPECT_LT(b->local2World(Vec2(-50, 0)).distance(Vec2(100, 100)), 1.0f) << "pinned again";
    EXPECT_GT(b->getPosition().distance(Vec2(150, 100)), 10.0f) << "swinging about the pin";
    t.world->removeAllJoints();
    EXPECT_TRUE(a->getJoints().empty());
}

TEST(PhysicsWorld, DynamicBodiesMoveTheirNodesInAnyParent) {
    PhysicsTestScene t;
    Node* parent = Node::create();
    parent->setPosition(Vec2(300, 200));
    parent->setRotation(30);
    parent->setScale(0.5f);
    t.scene->addChild(parent);
    PhysicsBody* body = PhysicsBody::createBox(Size(100, 50));
    Node* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setPosition(Vec2(100, 0));
    node->setRotation(10);
    node->setPhysicsBody(body);
    parent->addChild(node);

    // The body starts where the node's anchor point is in the scene, turned as the node is.
    const Vec2 start = parent->convertToWorldSpace(Vec2(100, 0));
    EXPECT_NEAR(body->getPosition().x, start.x, 1e-3);
    EXPECT_NEAR(body->getPosition().y, start.y, 1e-3);
    // Rotations add up along the parents: 30 for the parent and 10 for the node.
    EXPECT_NEAR(body->getRotation(), 40, 1e-3);

    body->setVelocity(Vec2(60, 0));
    // Angular velocity is in radians and positive counter-clockwise, while rotation is in degrees
    // and positive clockwise. Minus half pi for one second therefore takes the body from 40 to
    // 130.
    body->setAngularVelocity(static_cast<float>(-M_PI / 2)); // a quarter turn clockwise a second
    t.step(60);
    EXPECT_NEAR(body->getPosition().x, start.x + 60, 1e-2);
    EXPECT_NEAR(body->getRotation(), 130, 1e-2);
    const Vec2 shown = node->convertToWorldSpace(node->getAnchorPointInPoints());
    EXPECT_NEAR(shown.x, body->getPosition().x, 1e-2);
    EXPECT_NEAR(shown.y, body->getPosition().y, 1e-2);
    // The body's 130 degrees less the parent's 30 are written to the node.
    EXPECT_NEAR(node->getRotation(), 100, 1e-2) << "in its parent's frame";

    // The rotation offset keeps the node's look and turns the body.
    body->setAngularVelocity(0);
    // The spin is stopped first, so the step below can change the node's angle only through the
    // offset. The body turns to 130 - 20 = 110, and the node still shows 110 + 20 - 30 = 100.
    body->setRotationOffset(20);
    EXPECT_NEAR(body->getRotation(), 110, 1e-2);
    t.step();
    EXPECT_NEAR(node->getRotation(), 100, 1e-2);
}

TEST(PhysicsWorld, MovingANodeMovesItsBody) {
    PhysicsTestScene t;
    PhysicsBody* still = PhysicsTestScene::staticBody(PhysicsBody::createBox(Size(40, 40)));
    Node* holder = Node::create();
    t.scene->addChild(holder);
    Node* stillNode = t.add(still, Vec2(100, 100), holder);

    // Queries see a moved node at once, steps soon after; so does moving a parent.
    stillNode->setPosition(Vec2(600, 700));
    // No step runs between the move and these queries, so the query itself has to take the node's
    // new position into account.
    EXPECT_EQ(t.world->getShape(Vec2(100, 100)), nullptr);
    EXPECT_EQ(t.world->getShape(Vec2(610, 710)), still->getShapes()[0]);
    holder->setPosition(Vec2(-100, 0));
    t.step();
    // The node's own position is still (600, 700); the holder's shift of -100 brings the body to
    // 500.
    EXPECT_EQ(still->getPosition(), Vec2(500, 700));

    // A body that is not dynamic moves by the velocity it is given, and takes its node along.
    still->setVelocity(Vec2(0, 60));
    // Thirty frames are half a second, so 60 points a second carry it from 700 to 730. The
    // holder's y is zero, so the node's y equals the body's.
    t.step(30);
    EXPECT_NEAR(stillNode->getPositionY(), 730, 1e-2);
    still->setVelocity(Vec2::ZERO);

    // Moving the node of a dynamic body moves the body and keeps its velocity.
    PhysicsBody* ball = PhysicsBody::createCircle(10);
    Node* ballNode = t.add(ball, Vec2(100, 100));
    ball->setVelocity(Vec2(60, 0));
    t.step(60);
    EXPECT_NEAR(ballNode->getPositionX(), 160, 1e-2);
    // The jump sets a new position only: the velocity of 60 carries on from x = 1000 and reaches
    // 1060 a second later.
    ballNode->setPosition(Vec2(1000, 1000));
    t.step(60);
    EXPECT_NEAR(ball->getPosition().x, 1060, 1e-2);
    EXPECT_NEAR(ball->getPosition().y, 1000, 1e-2);
}

TEST(PhysicsWorld, FramesRunFixedStepsOfTheSimulatedClock) {
    // Each step moves by the velocity so far, then gravity g adds g h: after n steps of h the fall
    // is g h^2 n (n - 1) / 2.
    PhysicsTestScene t(Vec2(0, -100));
    PhysicsBody* ball = PhysicsBody::createCircle(5);
    t.add(ball, Vec2(0, 0));
    const double h = PhysicsWorld::DEFAULT_TIME_STEP;
    // One frame holds four steps of 1/240 second. After it n (n - 1) / 2 is 6, a fall of 100 * 6 /
    // 57600, about 0.0104; after 240 steps it is about 49.79, slightly short of the 50 of
    // continuous motion.
    auto fall = [h](int n) { return 100 * h * h * n * (n - 1) / 2; };
    t.step();
    EXPECT_NEAR(-ball->getPosition().y, fall(4), 1e-4);
    t.step(59);
    EXPECT_NEAR(-ball->getPosition().y, fall(240), 1e-3);

    // Half speed runs half the steps; a coarser step runs fewer.
    t.world->setSpeed(0.5f);
    // Two frames at half speed make up one full frame of simulated time, so the count goes from
    // 240 to 244 steps.
    t.step(2);
    EXPECT_NEAR(-ball->getPosition().y, fall(244), 1e-3);
    t.world->setSpeed(1);
    t.world->setFixedTimeStep(1.0f / 60);
    const float y = ball->getPosition().y;
    const float v = ball->getVelocity().y;
    // With a step as long as the frame exactly one step runs, and its order becomes visible: the
    // position moves by the old velocity, then the velocity takes its share of gravity.
    t.step();
    EXPECT_NEAR(ball->getPosition().y - y, v / 60, 1e-3);
    EXPECT_NEAR(ball->getVelocity().y - v, -100.0f / 60, 1e-3);
}

TEST(PhysicsWorld, SpeedZeroFreezesEverythingAndOneResumesWithoutAJump) {
    PhysicsTestScene t(Vec2(0, -1000));
    PhysicsBody* ball = PhysicsBody::createCircle(10);
    Node* node = t.add(ball, Vec2(500, 1500));
    PhysicsBody* spinner = PhysicsBody::createBox(Size(50, 50));
    spinner->setGravityEnable(false);
    t.add(spinner, Vec2(200, 200));
    spinner->setAngularVelocity(3);
    t.step(20);
    const Vec2 before = node->getPosition();
    t.step();
    // The stride is what one frame adds to the height, negative because the ball is falling.
    const float stride = (node->getPosition() - before).y;
    const Vec2 frozenAt = node->getPosition();
    const Vec2 frozenVelocity = ball->getVelocity();
    const float frozenAngle = spinner->getRotation();

    t.world->setSpeed(0);
    t.step(120);
    // Exact equality is right here, because at speed zero no step runs that could round a value.
    EXPECT_EQ(node->getPosition(), frozenAt);
    EXPECT_EQ(ball->getVelocity(), frozenVelocity);
    EXPECT_EQ(spinner->getRotation(), frozenAngle);

    t.world->setSpeed(1);
    t.step();
    // The next frame moves on as the last one before the pause did, plus one frame of gravity.
    const float next = (node->getPosition() - frozenAt).y;
    // One frame adds 1000 / 60 to the downward speed, which over the next frame is 1000 / 3600,
    // about 0.28 points. Time saved up during the pause would give a far longer stride.
    EXPECT_NEAR(next, stride - 1000.0f / 3600, 0.05f);

    // A negative speed or NaN is ignored and leaves the previous speed in force.
    t.world->setSpeed(-1);
    t.world->setSpeed(NAN);
    EXPECT_EQ(t.world->getSpeed(), 1.0f);
}

TEST(PhysicsWorld, NoGravityKeepsADossierFloatingAndStrongGravityMakesARopeHang) {
    {
        PhysicsTestScene t(Vec2(0, 0));
        PhysicsBody* dossier = PhysicsBody::createBox(Size(300, 400), PhysicsMaterial(1, 0, 1));
        dossier->setMass(50000);
        Node* node = t.add(dossier, Vec2(768, 1024));
        t.step(120);
        // With no gravity, velocity or contact, nothing may alter the position, not even by
        // rounding.
        EXPECT_EQ(node->getPosition(), Vec2(768, 1024));
    }
    {
        // Two links hanging sideways from an anchor swing down and settle beneath it.
        PhysicsTestScene t(Vec2(0, -1700));
        PhysicsBody* anchor = PhysicsTestScene::staticBody(
            PhysicsBody::createEdgeBox(Size(20, 20), PhysicsMaterial(0.1f, 0, 0), 10));
        t.add(anchor, Vec2(500, 1500));
        PhysicsBody* first = PhysicsBody::createBox(Size(100, 20));
        PhysicsBody* second = PhysicsBody::createBox(Size(100, 20));
        for (PhysicsBody* link : {first, second}) {
            // Damping drains the swing, so that the links have come to rest after ten seconds and
            // their final positions can be compared.
            link->setLinearDamping(1);
            link->setAngularDamping(1);
        }
        t.add(first, Vec2(550, 1500));
        t.add(second, Vec2(650, 1500));
        for (auto [a, b, at] :
             {std::tuple{anchor, first, Vec2(500, 1500)}, {first, second, Vec2(600, 1500)}}) {
            PhysicsJointPin* pin = PhysicsJointPin::create(a, b, at);
            // The first link overlaps the anchor's box and the links meet end to end, so contacts
            // between pinned neighbours would push against the joint.
            pin->setCollisionEnable(false);
            ASSERT_TRUE(t.world->addJoint(pin));
        }
        t.step(600);
        // Each link is 100 long and pinned at its end, so the centres settle 50 and 150 points
        // below the anchor at 1500.
        EXPECT_NEAR(first->getPosition().x, 500, 2.0f);
        EXPECT_NEAR(first->getPosition().y, 1450, 2.0f);
        EXPECT_NEAR(second->getPosition().x, 500, 2.0f);
        EXPECT_NEAR(second->getPosition().y, 1350, 2.0f);
    }
}

TEST(PhysicsWorld, SteppingIsDeterministic) {
    auto run = [] {
        PhysicsTestScene t(Vec2(0, -1000));
        t.add(PhysicsTestScene::staticBody(PhysicsBody::createBox(Size(1000, 20))), Vec2(500, 100));
        std::vector<PhysicsBody*> balls;
        for (int i = 0; i < 8; ++i) {
            balls.push_back(PhysicsBody::createCircle(15, PhysicsMaterial(1, 0.5f, 0.5f)));
            // Neighbours start about 43 points apart, clear of each other at radius 15, but only
            // 17 apart sideways, so they strike one another as they pile up on the floor.
            t.add(balls.back(), Vec2(400 + i * 17.0f, 300 + i * 40.0f));
        }
        t.step(180);
        std::vector<Vec2> out;
        for (PhysicsBody* b : balls)
            out.push_back(b->getNode()->getPosition());
        return out;
    };
    // Each run builds a fresh scene, and the positions must match exactly. Contact order or
    // leftover state that differed between runs would be magnified by the bounces.
    EXPECT_EQ(run(), run());
}
