// DraggableBox in a physics scene of the harness: which touches it takes, the pins it makes and
// what it leaves behind.

#include "Physics/DraggableBox.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Touch.h"
#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsJoint.h"
#include "stage/physics/PhysicsShape.h"
#include "stage/physics/PhysicsWorld.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using namespace stage;
using stage::testing::Harness;

namespace {

// Sends simulated touches to DraggableBox in a weightless physics scene and checks the result from
// three sides: the box's callbacks, the bodies and joints in the physics world, and the touches
// that get past it. A test places boxes through the fixture, touches and steps the scene, then
// reads the counters. The callbacks hold references to a test's own Counts, so no touch may reach
// a box once its Counts are gone. Boxes are reference counted: the fixture retains each one and
// releases it in TearDown, unless the test has already done so and emptied the list.
struct Counts {
    int began = 0, moved = 0, ended = 0;
};

// A weightless physics scene with a listener behind every drag that counts the touches it hears.
class DragScene : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::createWithPhysics();
        scene->getPhysicsWorld()->setGravity(Vec2(0, 0));
        layer = Node::create();
        scene->addChild(layer);
        h.runScene(scene);
        behind = EventListenerTouchOneByOne::create();
        // Returning false leaves the touch unclaimed, so this listener hears begins and gets no
        // moves or ends: one touch that gets through adds exactly one.
        behind->onTouchBegan = [this](Touch*, Event*) {
            ++heardBehind;
            return false;
        };
        // Priority 5 places it after the draggables. A begin that a box claims is swallowed and
        // leaves heardBehind unchanged, which is how the tests tell taken from ignored.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(behind, 5);
    }
    void TearDown() override {
        // Balances the retain in draggable(). A test that releases a box itself must clear the
        // list first, or this loop would release it twice.
        for (DraggableBox* box : boxes)
            box->release();
        // The callback captures the fixture, so the listener has to leave the dispatcher before
        // the fixture is destroyed.
        Director::getInstance()->getEventDispatcher()->removeEventListener(behind);
    }

    // A 200 x 200 draggable node centred at `centre`, of mass 50000, counting its callbacks.
    DraggableBox* draggable(const Vec2& centre, Counts& counts, int z = 0) {
        Node* node = Node::create();
        node->setContentSize(Size(200, 200));
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(centre);
        layer->addChild(node, z);
        // The 1000000 is multiplied by the body's mass to give the force limit of a pin.
        DraggableBox* box = DraggableBox::create(node, scene, 1000000, 1);
        // Keeps the box alive past the end of the frame, when the pool drops its own reference.
        box->retain();
        boxes.push_back(box);
        // Has to follow create(), which gives the node its body.
        node->getPhysicsBody()->setMass(50000);
        box->setOnTouchBeganEventListener([&counts] { ++counts.began; });
        box->setOnTouchMovedEventListener([&counts] { ++counts.moved; });
        box->setOnTouchEndedEventListener([&counts] { ++counts.ended; });
        return box;
    }

    // Each held finger accounts for one joint here, since the tests add no others.
    std::size_t joints() const { return scene->getPhysicsWorld()->getAllJoints().size(); }

    Harness h;
    Scene* scene = nullptr;
    Node* layer = nullptr;
    EventListenerTouchOneByOne* behind = nullptr;
    int heardBehind = 0;
    std::vector<DraggableBox*> boxes;
};

} // namespace

TEST_F(DragScene, TheBoxIsTheNodesContentSizeUnderItsSceneScaleCentredOnTheAnchor) {
    // Scaled before the box is made, so that its creation already sees the factor: 200 * 0.5 gives
    // a side of 100, and position 1000 * 0.5 gives 500.
    layer->setScale(0.5f);
    Counts counts;
    DraggableBox* box = draggable(Vec2(1000, 1000), counts); // at (500, 500) in the scene
    PhysicsBody* body = box->node->getPhysicsBody();
    EXPECT_EQ(body->getTag(), 128);
    EXPECT_FLOAT_EQ(body->getLinearDamping(), 7.0f);
    EXPECT_FLOAT_EQ(body->getAngularDamping(), 7.0f);
    ASSERT_EQ(body->getShapes().size(), 1u);
    EXPECT_FLOAT_EQ(body->getShapes()[0]->getMaterial().friction, 1.0f);
    EXPECT_FLOAT_EQ(body->getShapes()[0]->getArea(), 100.0f * 100.0f);

    // Inside the scaled box, then just outside it.
    h.touchDown(1, Vec2(548, 452));
    EXPECT_EQ(counts.began, 1);
    h.touchUp(1, Vec2(548, 452));
    // The box spans 450 to 550 on both axes. The first touch lay 2 points inside its edges, this
    // one lies 3 points outside.
    h.touchDown(2, Vec2(553, 500));
    EXPECT_EQ(counts.began, 1);
    EXPECT_EQ(heardBehind, 1);
    h.touchUp(2, Vec2(553, 500));
}

TEST_F(DragScene, ATouchOffTheNodeOrOnAnotherBodyIsLeftToTheOthers) {
    Counts counts;
    draggable(Vec2(500, 500), counts);
    // A wall that is no draggable body.
    Node* wall = Node::create();
    wall->setPosition(Vec2(900, 900));
    wall->setPhysicsBody(PhysicsBody::createBox(Size(100, 100)));
    wall->getPhysicsBody()->setDynamic(false);
    layer->addChild(wall);

    // The first point hits nothing, the second the wall. Both touches then move onto the node,
    // which must not pick them up halfway: a touch is claimed at its begin or not at all.
    for (const Vec2& point : {Vec2(100, 100), Vec2(900, 900)}) {
        h.touchDown(1, point);
        h.touchMove(1, Vec2(500, 500));
        h.touchUp(1, Vec2(500, 500));
    }
    EXPECT_EQ(heardBehind, 2);
    EXPECT_EQ(counts.began + counts.moved + counts.ended, 0);

    // On the node: claimed and swallowed.
    h.touchDown(1, Vec2(520, 480));
    EXPECT_EQ(counts.began, 1);
    EXPECT_EQ(heardBehind, 2);
    h.touchUp(1, Vec2(520, 480));
    EXPECT_EQ(counts.ended, 1);
}

TEST_F(DragScene, TheNodeTrailsTheFingerThenComesToRestAfterTheLift) {
    Counts counts;
    Node* node = draggable(Vec2(500, 500), counts)->node;
    h.touchDown(1, Vec2(500, 500));
    // One frame with the finger still, so that the moves below start from a pin already in the
    // simulation.
    h.step(1);
    float previous = 500;
    for (int i = 1; i <= 10; ++i) {
        h.touchMove(1, Vec2(500 + 30 * i, 500));
        h.step(1);
        const float x = node->getPosition().x;
        EXPECT_GT(x, previous) << "frame " << i;
        // With i = 1 the finger is at 530, so the node must lie between 500 and 520: it has moved,
        // yet trails by more than 10 points.
        EXPECT_LT(x, 500 + 30 * i - 10) << "frame " << i; // behind the finger, never ahead
        previous = x;
    }
    // The pin closes the gap once the finger stops.
    h.stepSeconds(0.5);
    EXPECT_NEAR(node->getPosition().x, 800, 10);
    EXPECT_NEAR(node->getPosition().y, 500, 10);

    h.touchUp(1, Vec2(800, 500));
    h.stepSeconds(1.0);
    // With no gravity and no pin left, the body's damping is what takes the speed away.
    EXPECT_LT(node->getPhysicsBody()->getVelocity().length(), 1.0f);
    const Vec2 rest = node->getPosition();
    h.stepSeconds(1.0);
    EXPECT_LT(node->getPosition().distance(rest), 1.0f);
    // One callback for each touchMove; the half second of holding still adds none.
    EXPECT_EQ(counts.moved, 10);
    EXPECT_EQ(counts.ended, 1);
}

TEST_F(DragScene, OfTwoOverlappingDraggablesOnlyTheHigherByLocalZIsTaken) {
    // The higher one added first and last, so the order of arrival does not decide.
    for (bool higherFirst : {true, false}) {
        SCOPED_TRACE(higherFirst);
        Counts low, high;
        // The boxes span 400 to 600 and 500 to 700 in x, so 550 lies in both and 680 only in the
        // lower one.
        if (higherFirst) {
            draggable(Vec2(500, 500), high, 2);
            draggable(Vec2(600, 500), low, 1);
        } else {
            draggable(Vec2(600, 500), low, 1);
            draggable(Vec2(500, 500), high, 2);
        }
        h.touchDown(1, Vec2(550, 500)); // the overlap
        h.touchUp(1, Vec2(550, 500));
        EXPECT_EQ(high.began, 1);
        EXPECT_EQ(low.began, 0);
        h.touchDown(1, Vec2(680, 500)); // the lower one alone
        h.touchUp(1, Vec2(680, 500));
        EXPECT_EQ(low.began, 1);
        // Never reset between the passes: all four touches must have been claimed by a box.
        EXPECT_EQ(heardBehind, 0);
        for (DraggableBox* box : boxes)
            box->release();
        // Emptied so that TearDown does not release these boxes again. They have to go within the
        // pass, as their callbacks refer to its low and high.
        boxes.clear();
        layer->removeAllChildren();
        h.step(1);
    }
}

TEST_F(DragScene, ThePinsForceLimitUsesTheMassAtTheDragsBegin) {
    Counts counts;
    DraggableBox* box = draggable(Vec2(500, 500), counts);
    for (float mass : {50000.0f, 20.0f}) {
        // The second pass changes the mass of an existing box. The limit must drop from 5e10 to
        // 2e7, which a value computed once at creation would not do.
        box->node->getPhysicsBody()->setMass(mass);
        h.touchDown(1, Vec2(500, 500));
        ASSERT_EQ(joints(), 1u);
        EXPECT_FLOAT_EQ(scene->getPhysicsWorld()->getAllJoints()[0]->getMaxForce(), 1000000.0f * mass);
        h.touchUp(1, Vec2(500, 500));
        // The old pin must be gone, or index 0 in the next pass could still be the previous joint.
        EXPECT_EQ(joints(), 0u);
    }
}

TEST_F(DragScene, EveryFingerHasItsOwnPinAndLiftingOneKeepsTheOther) {
    Counts counts;
    DraggableBox* box = draggable(Vec2(500, 500), counts);
    h.touchDown(1, Vec2(450, 450));
    h.touchDown(2, Vec2(550, 550));
    EXPECT_EQ(box->fingerNodes.size(), 2u);
    EXPECT_EQ(joints(), 2u);
    h.touchUp(1, Vec2(450, 450));
    EXPECT_EQ(counts.ended, 1);
    EXPECT_EQ(joints(), 1u);
    h.touchMove(2, Vec2(750, 550));
    h.stepSeconds(0.5);
    // The finger went 200 points to the right. Asking for 150 leaves room, because a body held off
    // its centre can also turn.
    EXPECT_GT(box->node->getPosition().x, 650);
    h.touchUp(2, Vec2(750, 550));
    EXPECT_EQ(joints(), 0u);
}

TEST_F(DragScene, ACancelEndsTheDragAndARepeatedIdReplacesItsOldFinger) {
    Counts counts;
    DraggableBox* box = draggable(Vec2(500, 500), counts);
    // Taken before any touch, as a finger adds a body of its own to the world while it is held.
    const std::size_t bodies = scene->getPhysicsWorld()->getAllBodies().size();

    h.touchDown(1, Vec2(500, 500));
    h.touchMove(1, Vec2(520, 500));
    // A weak pointer watches the finger's node without keeping it alive.
    WeakPtr<Node> finger(box->fingerNodes.node(1));
    h.touchCancel(1, Vec2(520, 500));
    EXPECT_EQ(counts.ended, 1);
    EXPECT_FALSE(box->fingerNodes.holds(1));
    EXPECT_EQ(joints(), 0u);
    // The node is freed only once the frame's pool is drained, so its death is checked after a
    // step.
    h.step(1);
    EXPECT_FALSE(finger);

    // A begin for an id whose end never came (the dispatcher dropped it).
    Touch first, again;
    first.setTouchInfo(7, Vec2(500, 500), 2048);
    again.setTouchInfo(7, Vec2(510, 510), 2048);
    // Called directly, past the dispatcher, to deliver two begins for id 7 with no end between
    // them.
    ASSERT_TRUE(box->onTouchBegan(&first, nullptr));
    WeakPtr<Node> lost(box->fingerNodes.node(7));
    ASSERT_TRUE(box->onTouchBegan(&again, nullptr));
    EXPECT_EQ(box->fingerNodes.size(), 1u);
    EXPECT_EQ(joints(), 1u);
    // No frame has passed, so the old node may still exist; it is enough that it has no parent.
    EXPECT_EQ(lost.get() ? lost->getParent() : nullptr, nullptr);
    EXPECT_EQ(scene->getPhysicsWorld()->getAllBodies().size(), bodies + 1);
    box->onTouchEnded(&again, nullptr);
    EXPECT_EQ(scene->getPhysicsWorld()->getAllBodies().size(), bodies);
}

TEST_F(DragScene, APausedOrStoppedNodeClaimsNoTouch) {
    Counts counts;
    DraggableBox* box = draggable(Vec2(500, 500), counts);
    layer->pause(); // as the menu pauses the page
    h.touchDown(1, Vec2(500, 500));
    h.touchUp(1, Vec2(500, 500));
    // Resumed before the removal, so that the second touch is refused for the missing node and not
    // for the pause.
    layer->resume();
    box->node->removeFromParent();
    h.touchDown(1, Vec2(500, 500));
    h.touchUp(1, Vec2(500, 500));
    // The box outlives its node through the fixture's retain, so the third touch tests a box whose
    // node has been freed.
    h.step(1); // gone for good
    h.touchDown(1, Vec2(500, 500));
    h.touchUp(1, Vec2(500, 500));
    EXPECT_EQ(counts.began, 0);
    EXPECT_EQ(heardBehind, 3);
}

TEST_F(DragScene, TheLastReleaseRemovesTheListenerAndTheFingersStillHeld) {
    Counts counts;
    DraggableBox* box = draggable(Vec2(500, 500), counts);
    h.step(1); // the pool lets go of the new box
    h.touchDown(1, Vec2(500, 500));
    h.touchDown(2, Vec2(520, 520));
    WeakPtr<Node> finger(box->fingerNodes.node(1));
    // After the step above the test holds the last reference. The list is emptied first, because
    // the release below destroys the box.
    boxes.clear();
    box->release();
    EXPECT_EQ(h.logs().count("Destructor"), 1u);
    EXPECT_EQ(joints(), 0u);
    h.step(1);
    EXPECT_FALSE(finger);
    h.touchUp(1, Vec2(500, 500));
    h.touchUp(2, Vec2(520, 520));
    h.touchDown(3, Vec2(500, 500));
    // Only the third touch gets through. The first two were claimed at their begin, and lifting
    // them after the box is gone must reach no callback.
    EXPECT_EQ(heardBehind, 1);
    EXPECT_EQ(counts.ended, 0);
}
