// PhysicsShapeCache over small shape files: names, scale, the bodies it builds, and what a broken
// file leaves in the cache.

#include "Physics/PhysicsShapeCache.h"
#include "stage/nodes/Node.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsShape.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <set>

using namespace stage;
using stage::testing::Harness;

namespace {

std::string shapes(const std::string& name) {
    return Harness::sourceDir() + "/tests/ORV/Physics/fixtures/shapes/" + name;
}

// The cache is a process-wide singleton, so definitions loaded by one test would still be there
// for the next. Both SetUp and TearDown empty it, which lets the tests count entries exactly.
class ShapeCache : public ::testing::Test {
protected:
    void SetUp() override {
        cache->removeAllShapes();
        // Emptying the cache writes a log line of its own, so the log is cleared after that call
        // and not before it.
        h.logs().clear();
    }
    void TearDown() override { cache->removeAllShapes(); }

    // Collects the keys of bodyDefs into a sorted set, so a comparison does not depend on the
    // order in which the cache holds them.
    std::set<std::string> names() const {
        std::set<std::string> result;
        for (const auto& entry : cache->bodyDefs)
            result.insert(entry.first);
        return result;
    }

    Harness h;
    PhysicsShapeCache* cache = PhysicsShapeCache::getInstance();
};

} // namespace

// A lookup tries the full name first and then the part before the last dot. The first step matters
// for "a.b", which is itself a key: cutting it straight away would look for "a" and find nothing.
TEST_F(ShapeCache, NamesFallBackToTheirPartBeforeTheLastDot) {
    ASSERT_TRUE(cache->addShapesWithFile(shapes("shapes.plist")));
    EXPECT_EQ(names(), (std::set<std::string>{"a.b", "chain1", "chain2", "head"}));
    EXPECT_EQ(cache->getBodyDef("chain1.png"), cache->getBodyDef("chain1"));
    // Two failed lookups would also compare equal, so the result has to be checked against null as
    // well.
    EXPECT_NE(cache->getBodyDef("chain1"), nullptr);
    EXPECT_EQ(cache->getBodyDef("a.b.c"), cache->getBodyDef("a.b"));
    EXPECT_NE(cache->getBodyDef("a.b"), nullptr);
    EXPECT_EQ(cache->getBodyDef("chain3.png"), nullptr);
    // The fallback shortens a name and never extends it: "a" has no dot to cut and does not match
    // "a.b", while "chain3.png" is cut to "chain3", which was not loaded.
    EXPECT_EQ(cache->getBodyDef("a"), nullptr);
    EXPECT_EQ(cache->createBodyWithName("nothing"), nullptr);
}

TEST_F(ShapeCache, ASecondLoadReplacesEachDefinition) {
    ASSERT_TRUE(cache->addShapesWithFile(shapes("shapes.plist"), 1));
    // The RefPtr keeps the old definition alive after the cache has dropped it. That allows its
    // fixtures to be inspected below, and the new definition cannot be given the same address, so
    // comparing the pointers is meaningful.
    RefPtr<BodyDef> first = cache->getBodyDef("head");
    ASSERT_TRUE(cache->addShapesWithFile(shapes("shapes.plist"), 2));
    EXPECT_EQ(cache->bodyDefs.size(), 4u);
    EXPECT_NE(cache->getBodyDef("head"), first.get());
    EXPECT_TRUE(first->fixtures.empty()) << "the replaced definition is freed";
    // The circle has radius 20 at scale 1, so 10 shows that the values of the second load, at
    // scale 2, are the ones in the cache.
    EXPECT_FLOAT_EQ(cache->getBodyDef("head")->fixtures[1]->radius, 10);
}

TEST_F(ShapeCache, TheScaleFactorDividesPointsAndRadiiButNotTheAnchor) {
    ASSERT_TRUE(cache->addShapesWithFile(shapes("shapes.plist"), 2));
    BodyDef* head = cache->getBodyDef("head");
    ASSERT_EQ(head->fixtures.size(), 2u);
    const FixtureData& polygon = *head->fixtures[0];
    ASSERT_EQ(polygon.polygons.size(), 2u);
    // At scale 2 a point of (100, 50) in the file becomes (50, 25).
    EXPECT_EQ(polygon.polygons[0]->vertices[0], Vec2(50, 25));
    EXPECT_EQ(polygon.polygons[0]->numVertices, 4);
    EXPECT_EQ(polygon.polygons[1]->numVertices, 3);
    const FixtureData& circle = *head->fixtures[1];
    EXPECT_EQ(circle.fixtureType, FixtureData::CIRCLE);
    EXPECT_FLOAT_EQ(circle.radius, 10);
    EXPECT_EQ(circle.center, Vec2(5, -15));
    // The anchor is a fraction of the node's size and not a length, so it is the same at scale 2
    // as at the default scale.
    EXPECT_EQ(head->anchorPoint, Vec2(0.25f, 0.75f));

    // A scale that is zero, negative, not a number or infinite makes the load fail. The check
    // after the loop shows that the definition loaded earlier is still the same object, so a
    // refused scale replaces nothing.
    for (float bad : {0.0f, -1.0f, NAN, INFINITY}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cache->addShapesWithFile(shapes("shapes.plist"), bad));
    }
    EXPECT_EQ(cache->getBodyDef("head"), head);
}

TEST_F(ShapeCache, ABuiltBodyCarriesEveryFixtureAndTheBodySettings) {
    ASSERT_TRUE(cache->addShapesWithFile(shapes("shapes.plist")));
    PhysicsBody* body = cache->createBodyWithName("head");
    ASSERT_NE(body, nullptr);
    // Two fixtures give three shapes: the first holds two polygons and each becomes a shape of its
    // own, followed by the circle.
    ASSERT_EQ(body->getShapes().size(), 3u);
    // Both shapes come from the same fixture, so they must carry identical material, tag, group
    // and masks.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const PhysicsShape* shape = body->getShapes()[i];
        EXPECT_EQ(shape->getType(), PhysicsShape::Type::POLYGON);
        EXPECT_FLOAT_EQ(shape->getMaterial().density, 2.0f);
        EXPECT_FLOAT_EQ(shape->getMaterial().restitution, 0.25f);
        EXPECT_FLOAT_EQ(shape->getMaterial().friction, 0.75f);
        EXPECT_EQ(shape->getTag(), 3);
        EXPECT_EQ(shape->getGroup(), -2);
        EXPECT_EQ(shape->getCategoryBitmask(), 1);
        // The mask is a signed 32-bit int here, so 4294967295, with all bits set, reads back as
        // -1.
        EXPECT_EQ(shape->getCollisionBitmask(), -1) << "all 32 bits of 4294967295";
        EXPECT_EQ(shape->getContactTestBitmask(), 255);
    }
    const PhysicsShape* circle = body->getShapes()[2];
    EXPECT_EQ(circle->getType(), PhysicsShape::Type::CIRCLE);
    EXPECT_EQ(circle->getTag(), 5);
    EXPECT_EQ(circle->getCategoryBitmask(), 2);
    EXPECT_EQ(circle->getCollisionBitmask(), 3);
    // Radius 20 at the default scale gives an area of about 1256.6. In the mass below the circle
    // counts at density 1 and the polygons at 2: 2 * 2400 + 1256.6 is about 6056.6.
    EXPECT_NEAR(circle->getArea(), 3.14159f * 400, 1);
    // 40 x 40, half of 40 x 40 and the circle, at their densities.
    EXPECT_NEAR(body->getMass(), 2.0f * (1600 + 800) + 3.14159f * 400, 2);

    EXPECT_TRUE(body->isDynamic());
    EXPECT_TRUE(body->isGravityEnabled());
    EXPECT_TRUE(body->isRotationEnabled());
    EXPECT_FLOAT_EQ(body->getLinearDamping(), 0.5f);
    EXPECT_FLOAT_EQ(body->getAngularDamping(), 0.25f);
    EXPECT_FLOAT_EQ(body->getVelocityLimit(), 900);
    EXPECT_FLOAT_EQ(body->getAngularVelocityLimit(), 12);

    // Bodies already built do not depend on their definition.
    cache->removeAllShapes();
    EXPECT_EQ(body->getShapes().size(), 3u);
}

TEST_F(ShapeCache, ASpriteWearsAKnownBodyWithItsAnchorAndAnUnknownNameLeavesItAlone) {
    ASSERT_TRUE(cache->addShapesWithFile(shapes("shapes.plist")));
    Node* sprite = Node::create();
    // This anchor differs from the one "head" defines, so it shows both that a failed call leaves
    // the node alone and that a successful one overwrites it.
    sprite->setAnchorPoint(Vec2(0.1f, 0.2f));
    EXPECT_FALSE(cache->setBodyOnSprite("missing", sprite));
    EXPECT_EQ(sprite->getPhysicsBody(), nullptr);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.1f, 0.2f));
    // The name goes through the same fallback as getBodyDef, so "head.png" finds "head".
    EXPECT_TRUE(cache->setBodyOnSprite("head.png", sprite));
    ASSERT_NE(sprite->getPhysicsBody(), nullptr);
    EXPECT_EQ(sprite->getPhysicsBody()->getShapes().size(), 3u);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.25f, 0.75f));
}

// Loading is not all or nothing. Definitions from an earlier file survive a failed load, and a
// body that was being read when the error came stays in the cache with the fixtures completed so
// far.
TEST_F(ShapeCache, BrokenFilesReturnFalseAndKeepWhatWasReadBefore) {
    struct Case {
        const char* file;
        bool logsFormat; // "format not supported!"
        bool leavesBad;  // the body being read stays, with the fixtures finished before
        // Fixtures that "bad" holds after the failed load: 1 if the first was complete before the
        // faulty one was met, 0 if the error came earlier.
        std::size_t fixtures;
    };
    const Case cases[] = {
        {"shapes_format2.plist", true, false, 0},      {"missing.plist", false, false, 0},
        {"shapes_unknown_type.plist", false, true, 1}, {"shapes_two_vertices.plist", false, true, 1},
        {"shapes_missing_key.plist", false, true, 0},  {"shapes_wrong_kind.plist", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        cache->removeAllShapes();
        // Each row starts again from the four good definitions, so the counts below do not depend
        // on the rows before it.
        ASSERT_TRUE(cache->addShapesWithFile(shapes("shapes.plist")));
        BodyDef* head = cache->getBodyDef("head");
        // Cleared after the good load, so a format message found below can come only from the
        // broken file.
        h.logs().clear();
        EXPECT_FALSE(cache->addShapesWithFile(shapes(c.file)));
        EXPECT_EQ(h.logs().contains("format not supported!"), c.logsFormat);
        EXPECT_EQ(cache->getBodyDef("head"), head);
        // The four names from shapes.plist, plus "bad" where the broken body was left behind.
        EXPECT_EQ(cache->bodyDefs.size(), c.leavesBad ? 5u : 4u);
        if (c.leavesBad) {
            EXPECT_EQ(cache->getBodyDef("bad")->fixtures.size(), c.fixtures);
        }
        // Removal goes by the body names in the file, so it succeeds even for files whose fixtures
        // could not be loaded. It fails for the unsupported format and for the missing file.
        // Wrapping the literal in std::string makes this a comparison of text and not of pointers.
        EXPECT_EQ(cache->removeShapesWithFile(shapes(c.file)),
                  !c.logsFormat && c.file != std::string("missing.plist"));
        EXPECT_EQ(cache->getBodyDef("bad"), nullptr);
    }
}

TEST_F(ShapeCache, RemovingBodiesNeverLoadedOrFromAnEmptyCacheSucceeds) {
    // Nothing has been loaded yet. Names that are not in the cache are passed over, and the result
    // reports that the file could be read, not that something was removed.
    EXPECT_TRUE(cache->removeShapesWithFile(shapes("shapes.plist")));
    EXPECT_TRUE(cache->bodyDefs.empty());
    h.logs().clear();
    EXPECT_TRUE(cache->removeAllShapes());
    EXPECT_TRUE(h.logs().contains(" PEShapeCache removeAllbodys"));

    ASSERT_TRUE(cache->addShapesWithFile(shapes("shapes.plist")));
    EXPECT_TRUE(cache->removeShapesWithFile(shapes("shapes_unknown_type.plist"))); // names only "bad"
    // "bad" is not among the four cached names, so all four remain.
    EXPECT_EQ(cache->bodyDefs.size(), 4u);
    EXPECT_TRUE(cache->removeShapesWithFile(shapes("shapes.plist")));
    EXPECT_TRUE(cache->bodyDefs.empty());
}
