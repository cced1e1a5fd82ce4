/*
 * Checks how physics bodies derive mass and moment from their shapes, which input they refuse, and
 * how their settings act once the world steps. The first tests need no simulation and compare
 * against formulas worked out by hand. The later ones attach bodies to nodes in a test scene,
 * change settings and then step, since a node's scale reaches its shapes, and limits reach the
 * motion, in a step. Density times area gives a shape's mass, and a body sums its shapes unless
 * told otherwise.
 */
#include "PhysicsTestScene.h"

#include "stage/physics/PhysicsShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace stage;
using physics_test::PhysicsTestScene;

TEST(PhysicsBody, ShapesGiveMassAndMomentFromTheirDensity) {
    stage::testing::Harness h;
    PhysicsBody* box = PhysicsBody::createBox(Size(40, 20), PhysicsMaterial(2, 0.25f, 0.75f));
    ASSERT_NE(box, nullptr);
    // Density 2 times an area of 40 * 20 gives 1600, which the moment of a solid box, m * (w² +
    // h²) / 12, then uses.
    EXPECT_FLOAT_EQ(box->getMass(), 2 * 800);
    EXPECT_FLOAT_EQ(box->getMoment(), 1600 * (40 * 40 + 20 * 20) / 12.0f);
    const PhysicsShape* shape = box->getShapes()[0];
    EXPECT_EQ(shape->getType(), PhysicsShape::Type::BOX);
    EXPECT_EQ(shape->getBody(), box);
    EXPECT_FLOAT_EQ(shape->getMaterial().restitution, 0.25f);
    // -1 has every bit set, so a new shape belongs to all categories and collides with all of
    // them. A contact test mask of 0 means nothing is reported until a caller asks for it.
    EXPECT_EQ(shape->getCategoryBitmask(), -1);
    EXPECT_EQ(shape->getCollisionBitmask(), -1);
    EXPECT_EQ(shape->getContactTestBitmask(), 0);

    // Shapes added to an empty body add up, about the body's origin.
    PhysicsBody* body = PhysicsBody::create();
    EXPECT_EQ(body->getMass(), 0.0f);
    body->addShape(PhysicsShape::createCircle(10, PhysicsMaterial(1, 0, 0), Vec2(30, 0)));
    const Vec2 triangle[] = {{0, 0}, {0, 30}, {30, 0}, {10, 10}}; // the inner point is dropped
    PhysicsShape* polygon =
        body->addShape(PhysicsShape::createPolygon(triangle, 4, PhysicsMaterial(1, 0, 0)));
    const float circleMass = static_cast<float>(M_PI) * 100;
    // The triangle's legs are 30 long, giving 30 * 30 / 2 = 450 at density 1.
    EXPECT_FLOAT_EQ(body->getMass(), circleMass + 450);
    EXPECT_FLOAT_EQ(polygon->getArea(), 450);
    // The circle's own r² / 2 = 50, plus 30² = 900 for lying 30 units from the body's origin.
    const float circleMoment = circleMass * (100 / 2.0f + 900);
    EXPECT_FLOAT_EQ(body->getMoment(), circleMoment + polygon->getMoment());
    // A shape that does not add its mass leaves the body's alone.
    body->addShape(PhysicsShape::createCircle(50), false);
    EXPECT_FLOAT_EQ(body->getMass(), circleMass + 450);
    // The massless addition still counts as a shape of the body.
    EXPECT_EQ(body->getShapes().size(), 3u);
    // A shape belongs to one body.
    EXPECT_EQ(box->addShape(polygon), nullptr);

    // Infinite density: walls that nothing moves.
    PhysicsBody* walls =
        PhysicsBody::createEdgeBox(Size(100, 100), PhysicsMaterial(PHYSICS_INFINITY, 0, 1), 10);
    // Infinite density has to carry through to both values without turning into NaN.
    EXPECT_EQ(walls->getMass(), PHYSICS_INFINITY);
    EXPECT_EQ(walls->getMoment(), PHYSICS_INFINITY);
}

TEST(PhysicsBody, APolygonTakesItsConvexHullInAnyOrderOfItsPoints) {
    stage::testing::Harness h;
    struct Case {
        const char* what;
        std::vector<Vec2> points;
        float area; // 0: refused
    };
    // The areas are those of the hull. The arrow's notch at (5, 10) lies inside the triangle of
    // the other three points, so the area is 20 * 20 / 2 = 200, not that of the concave outline.
    const Case cases[] = {
        {"right triangle, two points on its right edge", {{-40, -40}, {0, -40}, {0, 0}}, 800},
        {"the same, other order", {{0, 0}, {-40, -40}, {0, -40}}, 800},
        {"clockwise", {{0, 0}, {0, 30}, {30, 0}}, 450},
        {"concave arrow", {{0, 0}, {20, 10}, {0, 20}, {5, 10}}, 200},
        {"a point repeated", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100},
        {"points on one line", {{0, 0}, {10, 10}, {5, 5}, {20, 20}}, 0},
        {"one point three times", {{5, 5}, {5, 5}, {5, 5}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsShape* shape = PhysicsShape::createPolygon(c.points.data(), static_cast<int>(c.points.size()));
        // Points that span no area give no shape, so the loop must move on before the pointer is
        // used.
        if (c.area == 0) {
            EXPECT_EQ(shape, nullptr);
            continue;
        }
        ASSERT_NE(shape, nullptr);
        EXPECT_FLOAT_EQ(shape->getArea(), c.area);
    }
}

TEST(PhysicsBody, InvalidGeometryAndValuesAreRefused) {
    stage::testing::Harness h;
    // Three points on one line: the first two are too few for a polygon, and all three enclose
    // nothing.
    const Vec2 line[] = {{0, 0}, {10, 10}, {20, 20}};
    EXPECT_EQ(PhysicsBody::createCircle(0), nullptr);
    EXPECT_EQ(PhysicsBody::createCircle(NAN), nullptr);
    EXPECT_EQ(PhysicsBody::createBox(Size(-1, 10)), nullptr);
    EXPECT_EQ(PhysicsBody::createEdgeBox(Size(10, 10), PhysicsMaterial(), 0), nullptr);
    EXPECT_EQ(PhysicsBody::createPolygon(line, 2), nullptr);
    EXPECT_EQ(PhysicsBody::createPolygon(line, 3), nullptr) << "no area";
    EXPECT_EQ(PhysicsBody::createBox(Size(10, 10), PhysicsMaterial(-1, 0, 0)), nullptr);
    EXPECT_EQ(PhysicsBody::createCircle(5, PhysicsMaterial(1, -0.5f, 0.5f)), nullptr);
    EXPECT_EQ(PhysicsBody::createCircle(5, PhysicsMaterial(1, 0.5f, -0.5f)), nullptr);
    EXPECT_EQ(PhysicsBody::create(-1, 1), nullptr);

    PhysicsBody* body = PhysicsBody::createBox(Size(10, 10));
    // Each setter below gets a value it must not take over. The checks expect the state from
    // before: mass 100 from the 10x10 box at the default density of 1, no velocity and no damping.
    body->setMass(NAN);
    body->setMass(-5);
    body->setMoment(NAN);
    body->setVelocity(Vec2(INFINITY, 0));
    body->setAngularVelocity(NAN);
    body->setLinearDamping(-1);
    EXPECT_EQ(body->getMass(), 100.0f);
    EXPECT_EQ(body->getVelocity(), Vec2::ZERO);
    EXPECT_EQ(body->getAngularVelocity(), 0.0f);
    EXPECT_EQ(body->getLinearDamping(), 0.0f);
}

TEST(PhysicsBody, ASetMassStaysAndTheMomentFollowsIt) {
    PhysicsTestScene t;
    PhysicsBody* box = PhysicsBody::createBox(Size(60, 30));
    Node* node = t.add(box, Vec2(100, 100));
    box->setMass(50000);
    EXPECT_FLOAT_EQ(box->getMass(), 50000);
    // 50000 * 4500 / 12 = 18,750,000: the moment is recomputed from the set mass, not from the
    // density.
    EXPECT_FLOAT_EQ(box->getMoment(), 50000 * (60 * 60 + 30 * 30) / 12.0f);

    // The node's scale reaches its shapes: twice the size, a set mass stays, the moment follows.
    node->setScale(2);
    // The new scale is taken over in the step, so the checks have to come after it.
    t.step();
    EXPECT_FLOAT_EQ(box->getShapes()[0]->getArea(), 4 * 1800);
    EXPECT_FLOAT_EQ(box->getMass(), 50000);
    EXPECT_FLOAT_EQ(box->getMoment(), 50000 * (120 * 120 + 60 * 60) / 12.0f);
    // The scaled box spans 40..160 by 70..130. This point is inside it but outside the unscaled
    // box, which ended at (130, 115); x 165 is past the new edge.
    EXPECT_NE(t.world->getShape(Vec2(155, 125)), nullptr);
    EXPECT_EQ(t.world->getShape(Vec2(165, 100)), nullptr);

    // Without a set mass the scaled shapes weigh more.
    PhysicsBody* free = PhysicsBody::createBox(Size(10, 10));
    Node* freeNode = t.add(free, Vec2(500, 500));
    freeNode->setScale(3, 2);
    t.step();
    // Width and height scale separately: 30 * 20 = 600 at density 1.
    EXPECT_FLOAT_EQ(free->getMass(), 600);

    // Mass and moment given at creation stay.
    PhysicsBody* given = PhysicsBody::create(5, 7);
    given->addShape(PhysicsShape::createCircle(10));
    // The given mass is a starting value that the circle's 100π is added to, while the given
    // moment does not change with the new shape.
    EXPECT_FLOAT_EQ(given->getMass(), 5 + static_cast<float>(M_PI) * 100);
    EXPECT_FLOAT_EQ(given->getMoment(), 7);
}

TEST(PhysicsBody, MotionSettingsShapeHowABodyMoves) {
    PhysicsTestScene t(Vec2(0, -1000));
    // Bodies stand 100 units apart and are 20 wide, so none disturbs another on the way down.
    auto add = [&](float x) {
        PhysicsBody* body = PhysicsBody::createBox(Size(20, 20));
        t.add(body, Vec2(x, 1000));
        return body;
    };
    PhysicsBody* floating = add(100);
    floating->setGravityEnable(false);
    PhysicsBody* heavy = add(200);
    heavy->setMass(PHYSICS_INFINITY);
    PhysicsBody* fixed = add(300);
    fixed->setDynamic(false);
    PhysicsBody* limited = add(400);
    limited->setVelocityLimit(100);
    limited->setAngularVelocityLimit(1);
    // Set above the limit of 1 on purpose; stepping has to bring it down.
    limited->setAngularVelocity(5);
    PhysicsBody* upright = add(500);
    upright->setRotationEnable(false);
    upright->setAngularVelocity(5);
    PhysicsBody* falling = add(600);
    // Sixty steps make one second, so free fall under a gravity of 1000 ends at a speed of 1000.
    t.step(60);

    EXPECT_EQ(floating->getPosition(), Vec2(100, 1000));
    EXPECT_EQ(heavy->getPosition(), Vec2(200, 1000));
    EXPECT_EQ(fixed->getPosition(), Vec2(300, 1000));
    EXPECT_FLOAT_EQ(limited->getVelocity().length(), 100);
    EXPECT_FLOAT_EQ(limited->getAngularVelocity(), 1);
    // The speed reaches its cap of 100 after about six steps. That start costs around five units
    // of the 100 a full second at the cap would cover.
    EXPECT_LT(limited->getPosition().y, 1000 - 90);
    EXPECT_GT(limited->getPosition().y, 1000 - 100);
    EXPECT_EQ(upright->getRotation(), 0.0f);
    EXPECT_NEAR(falling->getVelocity().y, -1000, 1e-2);

    // Making a body dynamic again lets gravity take it; making it not dynamic stops it.
    fixed->setDynamic(true);
    falling->setDynamic(false);
    // Taken after the body was stopped, so any velocity left over would show up as a difference
    // after the next steps.
    const Vec2 stopped = falling->getPosition();
    t.step(10);
    EXPECT_LT(fixed->getPosition().y, 1000);
    EXPECT_EQ(falling->getPosition(), stopped);
    EXPECT_EQ(falling->getVelocity(), Vec2::ZERO);
}
