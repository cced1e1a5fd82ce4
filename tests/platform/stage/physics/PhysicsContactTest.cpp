/*
 * Checks when two shapes collide, when listeners hear of it and what listeners may do in response.
 * Most cases use a fixture that drops a ball on a static ground and counts begin and separate
 * events. Masks and tags are set after the fixture is built and before the ball is dropped, since
 * the ball joins the world only at that point. Whether the ball rests on the ground or falls
 * through it shows the collision, and the two counters show the reports. The last tests cover
 * contacts through several points and changes to the world in the middle of a step.
 */
#include "PhysicsTestScene.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/physics/EventListenerPhysicsContact.h"
#include "stage/physics/PhysicsContact.h"
#include "stage/physics/PhysicsShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace stage;
using physics_test::PhysicsTestScene;

namespace {
// A ball dropped onto a static ground, with a contact listener on the scene counting what it hears.
struct Drop {
    // Declared first so that the scene and its world exist before the bodies and the listener are
    // created, and outlive the reference held below.
    PhysicsTestScene t{Vec2(0, -1000)};
    PhysicsBody* ground = PhysicsTestScene::staticBody(PhysicsBody::createBox(Size(400, 20)));
    PhysicsBody* ball = PhysicsBody::createCircle(20);
    const RefPtr<PhysicsBody> keepBall{ball}; // readable after its node goes
    int begins = 0;
    int separates = 0;
    // Looked up again for every begin event, so a test can replace it after construction.
    // Returning true accepts the contact.
    std::function<bool(PhysicsContact&)> onBegin = [](PhysicsContact&) { return true; };
    EventListenerPhysicsContact* listener = EventListenerPhysicsContact::create();

    Drop() {
        t.add(ground, Vec2(500, 100));
        // Captures this, so a Drop has to stay where it was built; copying or moving it would
        // leave the listener with the old address.
        listener->onContactBegin = [this](PhysicsContact& contact) {
            ++begins;
            return onBegin(contact);
        };
        listener->onContactSeparate = [this](PhysicsContact&) { ++separates; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              t.scene);
    }
    PhysicsShape* ballShape() const { return ball->getShapes()[0]; }
    PhysicsShape* groundShape() const { return ground->getShapes()[0]; }
    // Drops the ball and tells whether the ground stopped it.
    bool landed() {
        // Adds the ball to the world, so this can be called once per Drop.
        t.add(ball, Vec2(500, 200));
        t.step(60);
        // The ground's top is at 110 and a ball of radius 20 rests near 130. Unstopped, it would
        // fall about 500 units in the second simulated, far below 120.
        return ball->getPosition().y > 120;
    }
};

struct Masks {
    // The cases below fill these by position, so their order matters. The defaults match those of
    // a new shape.
    int category = -1, collision = -1, contactTest = 0, group = 0;
    void applyTo(PhysicsShape* shape) const {
        shape->setCategoryBitmask(category);
        shape->setCollisionBitmask(collision);
        shape->setContactTestBitmask(contactTest);
        shape->setGroup(group);
    }
};
} // namespace

TEST(PhysicsContact, BitMasksDecideCollisionsAndReports) {
    struct Case {
        std::string name;
        Masks ball, ground;
        bool collides, reports;
    };
    // A collision needs each shape's collision mask to share a bit with the other's category, so
    // one miss on either side is enough to prevent it. A report needs just one side: test mask 4
    // against category 4 reports, 2 against 1 does not. An equal positive group forces the
    // collision and an equal negative one prevents it, whatever the collision masks say, but
    // neither changes the reports.
    const Case cases[] = {
        {"defaults collide silently", {}, {}, true, false},
        {"the ball tests the ground's category", {-1, -1, 4}, {4, -1, 0}, true, true},
        {"the ground tests the ball's category", {2, -1, 0}, {-1, -1, 2}, true, true},
        {"a test mask missing both categories", {1, -1, 2}, {1, -1, 2}, true, false},
        {"the ball's collision mask misses the ground", {-1, 2, 0}, {1, -1, 0}, false, false},
        {"the ground's collision mask misses the ball", {1, -1, 0}, {-1, 2, 0}, false, false},
        {"the rope's pushing ball", {10, 1, 255}, {}, true, true},
        {"reported without colliding", {-1, 0, -1}, {}, false, true},
        {"a positive group always collides", {-1, 0, 0, 3}, {-1, 0, 0, 3}, true, false},
        {"a negative group never collides", {-1, -1, -1, -3}, {-1, -1, 0, -3}, false, true},
    };
    for (const Case& c : cases) {
        Drop d;
        c.ball.applyTo(d.ballShape());
        c.ground.applyTo(d.groundShape());
        EXPECT_EQ(d.landed(), c.collides) << c.name;
        EXPECT_EQ(d.begins, c.reports ? 1 : 0) << c.name;
        // Passing through, the shapes separate again; a landed ball stays in contact.
        EXPECT_EQ(d.separates, c.reports && !c.collides ? 1 : 0) << c.name;
    }
}

TEST(PhysicsContact, TheContactNamesTheShapesAndABeginReturningFalseCancelsIt) {
    struct Case {
        std::string name;
        bool first, second, collides;
    };
    const Case cases[] = {{"both agree", true, true, true},
                          {"the first refuses", false, true, false},
                          {"the second refuses", true, false, false}};
    for (const Case& c : cases) {
        Drop d;
        d.ballShape()->setContactTestBitmask(-1);
        d.ballShape()->setTag(7);
        d.ball->setTag(144);
        std::string heard;
        d.onBegin = [&](PhysicsContact& contact) {
            // Which shape comes as A is not assumed, so the ball is looked up before the tags are
            // read.
            const bool ballFirst = contact.getShapeA() == d.ballShape();
            PhysicsShape* other = ballFirst ? contact.getShapeB() : contact.getShapeA();
            PhysicsShape* mine = ballFirst ? contact.getShapeA() : contact.getShapeB();
            heard = std::to_string(mine->getTag()) + "/" + std::to_string(mine->getBody()->getTag()) +
                    " on " + (other->getBody()->getNode() == d.ground->getNode() ? "ground" : "?");
            return c.first;
        };
        // A second, independent listener: a refusal from either one has to cancel the collision.
        auto* second = EventListenerPhysicsContact::create();
        second->onContactBegin = [&](PhysicsContact&) { return c.second; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(second, 1);
        EXPECT_EQ(d.landed(), c.collides) << c.name;
        EXPECT_EQ(heard, "7/144 on ground") << c.name;
        // The refused contact is still announced just once, even though the shapes go on
        // overlapping for several steps.
        EXPECT_EQ(d.begins, 1) << c.name;
        // A refused ball falls through and leaves the ground again, whereas an accepted one is
        // still touching when the steps end.
        EXPECT_EQ(d.separates, c.collides ? 0 : 1) << c.name;
    }
}

TEST(PhysicsContact, AShapeTouchingThroughSeveralPointsIsReportedOnce) {
    // A box dropped into the corner of walls touches two of their edges.
    Drop d;
    PhysicsBody* walls = PhysicsTestScene::staticBody(PhysicsBody::createEdgeBox(Size(400, 400), {}, 10));
    // Setting the mask on the walls is enough for a report, as the box keeps the default category
    // with all bits set.
    walls->getShapes()[0]->setContactTestBitmask(-1);
    d.t.add(walls, Vec2(1000, 1000));
    PhysicsBody* box = PhysicsBody::createBox(Size(40, 40));
    d.t.add(box, Vec2(821, 830));
    // Drives the box against the left wall while gravity pulls it to the floor, so it comes to
    // touch both edges.
    box->setVelocity(Vec2(-200, 0));
    d.t.step(60);
    // The wall's line is at 1000 - 200 = 800; half the border of 10 and half the box's 40 put the
    // resting centre at 825, and the same holds for y.
    EXPECT_NEAR(box->getPosition().x, 825, 1.0f);
    EXPECT_NEAR(box->getPosition().y, 825, 1.0f);
    // The drop's own ball was never added to the world, so both counts belong to the box and the
    // walls.
    EXPECT_EQ(d.begins, 1);
    EXPECT_EQ(d.separates, 0);
    box->getNode()->removeFromParentAndCleanup(true);
    // No step runs between the removal and this check: the separate event comes from the removal
    // itself.
    EXPECT_EQ(d.separates, 1) << "leaving the world ends its contacts";
}

TEST(PhysicsContact, ListenersMayChangeTheWorldWhileItSteps) {
    // Removing the node of a touching body inside the step takes effect once the step is done.
    Drop d;
    d.ballShape()->setContactTestBitmask(-1);
    PhysicsBody* extra = nullptr;
    d.onBegin = [&](PhysicsContact&) {
        // Runs inside the step that found the contact. The fixture's extra reference keeps the
        // ball alive after its node is gone, so the calls on it here and below stay valid.
        d.ball->getNode()->removeFromParentAndCleanup(true);
        d.ball->setDynamic(false); // still in the busy simulation until the step ends
        // ... and adding a new body too.
        extra = PhysicsBody::createCircle(5);
        d.t.add(extra, Vec2(100, 1000));
        return true;
    };
    // The result is ignored, because the ball leaves the world on its first contact and its height
    // says nothing about landing.
    d.landed();
    EXPECT_EQ(d.begins, 1);
    // Leaving the world ends the contact, so the removal is matched by one separate event.
    EXPECT_EQ(d.separates, 1);
    EXPECT_EQ(d.ball->getWorld(), nullptr);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->getWorld(), d.t.world);
    EXPECT_LT(extra->getPosition().y, 1000) << "the new body falls";
    // The ground and the new body remain; the ball is gone.
    EXPECT_EQ(d.t.world->getAllBodies().size(), 2u);
}
