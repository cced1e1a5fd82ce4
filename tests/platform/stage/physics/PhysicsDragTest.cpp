#include "PhysicsTestScene.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Touch.h"
#include "stage/physics/PhysicsJointPin.h"
#include "stage/physics/PhysicsShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace stage;
using physics_test::PhysicsTestScene;

namespace {
constexpr int DRAGGABLE = 0x80;

// The topmost draggable body under a point: the shapes there sorted by their nodes' local z.
PhysicsBody* topmostDraggable(PhysicsWorld* world, const Vec2& point) {
    std::vector<PhysicsShape*> shapes = world->getShapes(point);
    std::stable_sort(shapes.begin(), shapes.end(), [](PhysicsShape* a, PhysicsShape* b) {
        return a->getBody()->getNode()->getLocalZOrder() > b->getBody()->getNode()->getLocalZOrder();
    });
    for (PhysicsShape* shape : shapes)
        if (shape->getBody()->getTag() & DRAGGABLE) return shape->getBody();
    return nullptr;
}

// Drags the topmost draggable body under a finger by pinning it to a static finger body that
// follows the finger, with a force limit in proportion to the body's mass.
class Dragger {
public:
    Dragger(PhysicsTestScene& t, float forceFactor) : _t(t), _forceFactor(forceFactor) {
        _listener = EventListenerTouchOneByOne::create();
        _listener->setSwallowTouches(true);
        _listener->onTouchBegan = [this](Touch* touch, Event*) { return began(touch); };
        _listener->onTouchMoved = [this](Touch* touch, Event*) {
            if (_fingers.count(touch->getID())) _fingers[touch->getID()]->setPosition(touch->getLocation());
        };
        _listener->onTouchEnded = [this](Touch* touch, Event*) {
            auto found = _fingers.find(touch->getID());
            if (found == _fingers.end()) return;
            found->second->removeFromParentAndCleanup(true);
            _fingers.erase(found);
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_listener, 1);
    }

    Node* finger(int id) const { return _fingers.count(id) ? _fingers.at(id) : nullptr; }

private:
    bool began(Touch* touch) {
        const Vec2 at = touch->getLocation();
        PhysicsBody* body = topmostDraggable(_t.world, at);
        if (!body) return false;
        PhysicsBody* fingerBody = PhysicsTestScene::staticBody();
        Node* finger = _t.add(fingerBody, at);
        PhysicsJointPin* pin = PhysicsJointPin::create(fingerBody, body, at);
        pin->setMaxForce(_forceFactor * body->getMass());
        _t.world->addJoint(pin);
        _fingers[touch->getID()] = finger;
        return true;
    }

    PhysicsTestScene& _t;
    float _forceFactor;
    EventListenerTouchOneByOne* _listener = nullptr;
    std::map<int, Node*> _fingers;
};

// A picture-like box made draggable as the book does: material 1/0/1, damping 7/7, tag 0x80.
PhysicsBody* draggableBox(const Size& size, float mass) {
    PhysicsBody* body = PhysicsBody::createBox(size, PhysicsMaterial(1, 0, 1));
    body->setLinearDamping(7);
    body->setAngularDamping(7);
    body->setTag(DRAGGABLE);
    body->setMass(mass);
    return body;
}
} // namespace

TEST(PhysicsDrag, PinnedBoxTrailsTheFingerThenGlidesToRestWhenReleased) {
    PhysicsTestScene t;
    PhysicsBody* box = draggableBox(Size(200, 100), 50000);
    Node* node = t.add(box, Vec2(500, 500));
    Dragger dragger(t, 1000000);

    // Taken 50 points right of its centre, then dragged at 670 points a second.
    const Vec2 grabbed(50, 0);
    t.harness.touchDown(1, Vec2(550, 500));
    t.step();
    ASSERT_NE(dragger.finger(1), nullptr);
    ASSERT_EQ(box->getJoints().size(), 1u);
    const float speed = Vec2(10, 5).length() * 60;
    float lastX = node->getPositionX();
    float lag = 0;
    for (int i = 1; i <= 40; ++i) {
        const Vec2 finger(550 + i * 10, 500 + i * 5);
        t.harness.touchMove(1, finger);
        t.step();
        // Frame by frame the node follows its body, moves after the finger and never falls far behind.
        EXPECT_EQ(node->getPosition(), box->getPosition());
        EXPECT_GT(node->getPositionX(), lastX);
        lastX = node->getPositionX();
        const float newLag = box->local2World(grabbed).distance(finger);
        EXPECT_LT(newLag, speed * 0.2f) << "frame " << i;
        lag = newLag;
    }
    EXPECT_GT(lag, 10.0f) << "the body trails the finger, it does not jump to it";
    // Taken off centre, it swings about the grabbed point.
    EXPECT_LT(node->getRotation(), -5.0f);

    // The finger stops: the grabbed point catches up with it.
    t.step(60);
    EXPECT_LT(box->local2World(grabbed).distance(Vec2(950, 700)), 1.0f);

    // A flick, then release: the pin and the finger go, and damping 7 brings the box to rest.
    t.harness.touchMove(1, Vec2(1050, 750));
    t.step();
    t.harness.touchUp(1, Vec2(1050, 750));
    EXPECT_TRUE(box->getJoints().empty());
    EXPECT_TRUE(t.world->getAllJoints().empty());
    EXPECT_EQ(t.world->getAllBodies().size(), 1u);
    t.step();
    const float v0 = box->getVelocity().length(), w0 = std::fabs(box->getAngularVelocity());
    ASSERT_GT(v0, 100.0f);
    t.step();
    EXPECT_NEAR(box->getVelocity().length() / v0, std::exp(-7.0f / 60), 1e-3);
    EXPECT_NEAR(std::fabs(box->getAngularVelocity()) / w0, std::exp(-7.0f / 60), 1e-3);
    t.step(180);
    const Vec2 rest = node->getPosition();
    EXPECT_LT(box->getVelocity().length(), 0.1f);
    t.step(60);
    EXPECT_LT(node->getPosition().distance(rest), 0.01f);
}

TEST(PhysicsDrag, TheForceLimitHoldsAHeavyBodyBack) {
    // The same drag with a strong and a weak pin: the weak one leaves the body far behind.
    auto lagAfterDrag = [](float forceFactor) {
        PhysicsTestScene t;
        PhysicsBody* box = draggableBox(Size(100, 100), 50000);
        t.add(box, Vec2(500, 500));
        Dragger dragger(t, forceFactor);
        t.harness.drag(Vec2(500, 500), Vec2(800, 500), 20);
        return Vec2(800, 500).distance(box->getPosition());
    };
    const float strong = lagAfterDrag(1000000);
    const float weak = lagAfterDrag(100);
    EXPECT_LT(strong, 150.0f);
    EXPECT_GT(weak, 250.0f);
}

TEST(PhysicsDrag, PointQueryFindsEveryShapeAndTheTopmostDraggableByLocalZ) {
    PhysicsTestScene t;
    const Vec2 at(400, 400);
    // Three draggables overlap at the point, with local z 1, 3 and 2; a plain box lies above them.
    PhysicsBody* low = draggableBox(Size(200, 200), 1);
    PhysicsBody* top = draggableBox(Size(200, 200), 1);
    PhysicsBody* middle = draggableBox(Size(200, 200), 1);
    PhysicsBody* plain = PhysicsBody::createBox(Size(300, 300));
    t.add(low, Vec2(350, 350), nullptr, 1);
    Node* holder = Node::create(); // local z is compared whatever the parent
    holder->setPosition(Vec2(100, 0));
    t.scene->addChild(holder, -5);
    t.add(top, Vec2(350, 420), holder, 3);
    t.add(middle, Vec2(420, 350), nullptr, 2);
    t.add(plain, Vec2(400, 400), nullptr, 5);
    // The corner of a wall, where two of its edges meet, and a circle off to the side.
    t.add(PhysicsTestScene::staticBody(PhysicsBody::createEdgeBox(Size(400, 400), PhysicsMaterial(), 10)),
          Vec2(600, 600));
    t.add(PhysicsBody::createCircle(20), Vec2(900, 900));

    const std::vector<PhysicsShape*> shapes = t.world->getShapes(at);
    EXPECT_EQ(shapes.size(), 5u) << "four boxes and the wall, the wall once";
    for (PhysicsBody* body : {low, top, middle, plain})
        EXPECT_EQ(std::count(shapes.begin(), shapes.end(), body->getShapes()[0]), 1);
    EXPECT_EQ(topmostDraggable(t.world, at), top);

    EXPECT_EQ(topmostDraggable(t.world, Vec2(510, 300)), middle) << "only middle and the plain box there";
    EXPECT_TRUE(t.world->getShapes(Vec2(50, 1500)).empty());
    EXPECT_EQ(t.world->getShape(Vec2(900, 910)), t.world->getAllBodies().back()->getShapes()[0]);
    EXPECT_EQ(t.world->getShape(Vec2(1500, 100)), nullptr);
}

TEST(PhysicsDrag, TwoFingersPinTwiceAndLiftingOneKeepsTheOther) {
    PhysicsTestScene t;
    PhysicsBody* box = draggableBox(Size(200, 200), 50000);
    t.add(box, Vec2(500, 500));
    Dragger dragger(t, 1000000);
    t.harness.touchDown(1, Vec2(450, 500));
    t.harness.touchDown(2, Vec2(550, 500));
    t.step();
    EXPECT_EQ(box->getJoints().size(), 2u);
    EXPECT_EQ(t.world->getAllBodies().size(), 3u);
    t.harness.touchUp(1, Vec2(450, 500));
    t.step();
    EXPECT_EQ(box->getJoints().size(), 1u);
    EXPECT_EQ(t.world->getAllBodies().size(), 2u);
    for (int i = 1; i <= 30; ++i) {
        t.harness.touchMove(2, Vec2(550 + i * 5, 500));
        t.step();
    }
    t.step(60);
    EXPECT_NEAR(box->local2World(Vec2(50, 0)).x, 700, 1.0f);
    // A touch outside every draggable is not claimed.
    t.harness.touchDown(3, Vec2(1400, 1900));
    EXPECT_EQ(dragger.finger(3), nullptr);
    t.harness.touchUp(3, Vec2(1400, 1900));
}
