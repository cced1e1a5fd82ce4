// The rope in a physics scene of the harness: how it is built from its children and the shape
// cache, how it hangs, the push with the ball, the drags of its links and its rattle.

#include "Managers/ORVAudioManager.h"
#include "Physics/ORVDraggableCustom.h"
#include "Physics/ORVPhysicsChain.h"
#include "Physics/PhysicsShapeCache.h"
#include "fmod/Fmod.h"
#include "stage/core/Touch.h"
#include "stage/loader/SceneLoader.h"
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

// Builds ropes of physics bodies, from a scene file or from bare named nodes, and checks their
// joints, motion, touches, sound and log lines. A rope assembles itself when it enters a running
// scene, so the shape cache must be filled, and options on the rope set, before addChild. After
// that the tests send touches, step frames and read the rope's nodes and bodies directly. The
// shape cache and the audio manager are shared instances, so they are emptied or destroyed again
// to keep one test from affecting the next.
std::string fixture(const std::string& name) {
    return Harness::sourceDir() + "/tests/ORV/Physics/fixtures/" + name;
}

stage::testing::HarnessOptions bookRoot() {
    stage::testing::HarnessOptions options;
    options.resourceRoot = ORV_BOOK_DIR; // the rattle is a sound of the demo book
    return options;
}

class Rope : public ::testing::Test {
protected:
    void SetUp() override {
        // The loader finds the rope's class by this name, so it must be registered before the
        // fixture file is read.
        SceneLoader::registerReader("ORVPhysicsChainReader", &ORVPhysicsChainReader::getInstance);
        PhysicsShapeCache::getInstance()->removeAllShapes();
        ASSERT_TRUE(PhysicsShapeCache::getInstance()->addShapesWithFile(fixture("shapes/shapes.plist")));
        scene = Scene::createWithPhysics();
        h.runScene(scene);
        // Drops what the setup logged, so that later counts see the rope's own lines.
        h.logs().clear();
    }
    void TearDown() override { PhysicsShapeCache::getInstance()->removeAllShapes(); }

    // The fixture rope, entered into the scene.
    ORVPhysicsChain* load() {
        auto* rope = dynamic_cast<ORVPhysicsChain*>(SceneLoader::createNode(fixture("rope.csb")));
        // Null if the file could not be loaded or its root is no rope; in that case nothing enters
        // the scene.
        if (rope) scene->addChild(rope);
        return rope;
    }
    // A rope of bare nodes with the given names (one frame to enter).
    ORVPhysicsChain* build(std::initializer_list<const char*> names) {
        ORVPhysicsChain* rope = ORVPhysicsChain::create();
        // Nodes go down in steps of 50 in the order given: the first at 875, the fifth at 675.
        float y = 875;
        for (const char* name : names) {
            Node* node = Node::create();
            node->setName(name);
            node->setContentSize(Size(20, 50));
            node->setAnchorPoint(Vec2(0.5f, 0.5f));
            node->setPosition(Vec2(400, y));
            y -= 50;
            rope->addChild(node);
        }
        scene->addChild(rope);
        return rope;
    }
    // A position is relative to the parent, so the parent converts it. The node must have one.
    Vec2 world(const Node* node) const { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // Searches a's joints and accepts the pair either way round, since a joint may name either
    // body first.
    bool joined(PhysicsBody* a, PhysicsBody* b) const {
        for (PhysicsJoint* joint : a->getJoints())
            if ((joint->getBodyA() == a && joint->getBodyB() == b) ||
                (joint->getBodyA() == b && joint->getBodyB() == a))
                return true;
        return false;
    }
    PhysicsWorld* physics() const { return scene->getPhysicsWorld(); }

    Harness h{bookRoot()};
    Scene* scene = nullptr;
};

} // namespace

TEST_F(Rope, LinksHangInTheOrderOfTheirNamesWithAlternatingShapes) {
    // The names are given out of order on purpose. They compare as text, so chain10 comes before
    // chain2, and the position from top to bottom (chain2, chain10, chain1) does not count.
    ORVPhysicsChain* rope = build({"anchorPoint", "chain2", "chain10", "chain1", "head"});
    ASSERT_EQ(rope->linkNodes.size(), 3u);
    EXPECT_EQ(rope->linkNodes[0]->getName(), "chain1");
    EXPECT_EQ(rope->linkNodes[1]->getName(), "chain10");
    EXPECT_EQ(rope->linkNodes[2]->getName(), "chain2");
    ASSERT_EQ(rope->links.size(), 3u);
    // The shape files tag chain1's fixture 3 and chain2's 4.
    const int tags[] = {3, 4, 3};
    // The shape alternates with the place in the rope, not with the node's name: the node chain2
    // comes third and so gets the shape of chain1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rope->linkNodes[i]->getPhysicsBody()->getShapes()[0]->getTag(), tags[i]) << i;
    PhysicsBody* anchor = rope->anchorNode->getPhysicsBody();
    EXPECT_TRUE(joined(rope->links[0]->getPhysicsBody(), anchor));
    EXPECT_TRUE(joined(rope->links[1]->getPhysicsBody(), rope->links[0]->getPhysicsBody()));
    EXPECT_TRUE(joined(rope->links[2]->getPhysicsBody(), rope->links[1]->getPhysicsBody()));
    EXPECT_TRUE(joined(rope->headNode->getPhysicsBody(), rope->links[2]->getPhysicsBody()));
    EXPECT_FALSE(joined(rope->headNode->getPhysicsBody(), rope->links[0]->getPhysicsBody()));
    // The fixture leaves gravity alone, so this value was set by the rope.
    EXPECT_EQ(physics()->getGravity(), Vec2(0, -1700));
    EXPECT_EQ(rope->links[0]->getPhysicsBody()->getTag(), 128);
}

TEST_F(Rope, WithoutAHeadItEndsAtItsLastLinkAndWithoutLinksTheHeadHangsFree) {
    ORVPhysicsChain* noHead = build({"anchorPoint", "chain01", "chain02"});
    EXPECT_EQ(noHead->headDraggable, nullptr);
    // The single joint is the one to the link above.
    EXPECT_EQ(noHead->links[1]->getPhysicsBody()->getJoints().size(), 1u);
    // Taken out so that the second rope is alone in the scene.
    noHead->removeFromParent();

    ORVPhysicsChain* headOnly = build({"anchorPoint", "head"});
    ASSERT_NE(headOnly->headDraggable, nullptr);
    EXPECT_TRUE(headOnly->headNode->getPhysicsBody()->getJoints().empty());
    const float y = headOnly->headNode->getPosition().y;
    // Free fall at 1700 covers about 34 points in 0.2 seconds (0.5 * 1700 * 0.04). Asking for 10
    // leaves room for damping.
    h.stepSeconds(0.2);
    EXPECT_LT(headOnly->headNode->getPosition().y, y - 10) << "falls, joined to nothing";
}

TEST_F(Rope, LeftAloneItHangsBelowItsAnchorAndComesToRest) {
    ORVPhysicsChain* rope = load();
    ASSERT_NE(rope, nullptr);
    h.step(1);
    ASSERT_EQ(rope->links.size(), 5u);
    // Knocked sideways, then left.
    rope->headNode->getPhysicsBody()->setVelocity(Vec2(800, 0));
    h.stepSeconds(6);
    const Vec2 anchor = world(rope->anchorNode);
    for (Node* link : rope->linkNodes) {
        EXPECT_LT(world(link).y, anchor.y) << link->getName();
        EXPECT_LT(link->getPhysicsBody()->getVelocity().length(), 1.0f) << link->getName();
    }
    const Vec2 head = world(rope->headNode);
    // Low speed at one instant could be a turning point of the swing, so the head must also stay
    // within a point for another second.
    h.stepSeconds(1);
    EXPECT_LT(world(rope->headNode).distance(head), 1.0f);
}

TEST_F(Rope, TheDampingStepsSpeedsTowardsRestByAFixedAmountPerFrame) {
    ORVPhysicsChain* rope = load();
    h.step(1);
    // Speeds set on a link and on the head, and what one update must leave. Only the spin is
    // expected to differ between the two.
    struct Case {
        Vec2 v;
        float w;
        Vec2 linkV;
        float linkW, headW;
    };
    // Each velocity axis loses 1 and stops at zero: 3 becomes 2, while 0.5 becomes 0 and does not
    // turn negative. Spin loses 0.2 on a link and 0.1 on the head, so 0.5 becomes 0.3 and 0.4.
    const Case cases[] = {
        {Vec2(0.5f, -0.7f), 0.05f, Vec2(0, 0), 0.0f, 0.0f},
        {Vec2(3, -3), 0.5f, Vec2(2, -2), 0.3f, 0.4f},
        {Vec2(-3, 1), -0.5f, Vec2(-2, 0), -0.3f, -0.4f},
    };
    for (const Case& c : cases) {
        for (Node* node : {rope->linkNodes[2], rope->headNode}) {
            node->getPhysicsBody()->setVelocity(c.v);
            node->getPhysicsBody()->setAngularVelocity(c.w);
        }
        // Called directly and not through a frame, so that gravity and joints cannot alter the
        // speeds in between.
        rope->updateChain();
        PhysicsBody* link = rope->linkNodes[2]->getPhysicsBody();
        PhysicsBody* head = rope->headNode->getPhysicsBody();
        EXPECT_NEAR(link->getVelocity().x, c.linkV.x, 1e-5f);
        EXPECT_NEAR(link->getVelocity().y, c.linkV.y, 1e-5f);
        EXPECT_NEAR(link->getAngularVelocity(), c.linkW, 1e-5f);
        EXPECT_NEAR(head->getVelocity().x, c.linkV.x, 1e-5f);
        EXPECT_NEAR(head->getAngularVelocity(), c.headW, 1e-5f);
    }
}

TEST_F(Rope, ATouchOnEmptySpacePushesWithTheBallThatIsParkedAtRestOnTheLift) {
    ORVPhysicsChain* rope = load();
    h.step(1);
    // Lets the rope settle, so that the link position read below is one of rest and a later shift
    // comes from the ball.
    h.stepSeconds(3);
    ASSERT_NE(rope->pusherNode, nullptr);
    EXPECT_EQ(world(rope->pusherNode), Vec2(-50, -50));
    const Vec2 link = world(rope->linkNodes[3]);

    h.touchDown(1, Vec2(150, 300));
    EXPECT_NE(scene->getChildByName("mouse"), nullptr);
    // No frame has run: the ball is placed under the finger at once, not pulled there from its
    // parking place.
    EXPECT_EQ(world(rope->pusherNode), Vec2(150, 300));
    h.touchMove(1, Vec2(150, 725));
    h.stepSeconds(1.0);
    EXPECT_LT(world(rope->pusherNode).distance(Vec2(150, 725)), 5) << "the ball follows the finger";
    // Twenty steps of 25 points, one per frame, carry the finger from x = 150 to 650.
    for (int i = 1; i <= 20; ++i) {
        h.touchMove(1, Vec2(150 + 25.0f * i, 725));
        h.step(1);
    }
    EXPECT_GT(world(rope->linkNodes[3]).x, link.x + 30) << "and pushes the links";

    h.touchUp(1, Vec2(650, 725));
    EXPECT_EQ(scene->getChildByName("mouse"), nullptr);
    EXPECT_TRUE(rope->pusherBody->getJoints().empty());
    EXPECT_EQ(world(rope->pusherNode), Vec2(-50, -50));
    EXPECT_EQ(rope->pusherBody->getVelocity(), Vec2::ZERO);
    // The contact it left gives it a last nudge of a hundredth of a point.
    h.stepSeconds(0.5);
    // In half a second of free fall the rope's gravity would take a body down some 212 points, so
    // this also shows that the parked ball does not fall.
    EXPECT_LT(world(rope->pusherNode).distance(Vec2(-50, -50)), 0.05f);
    EXPECT_EQ(rope->pusherBody->getVelocity(), Vec2::ZERO);
}

TEST_F(Rope, ALinkIsGrabbedWhenLinksMayBeDraggedAndPushedOtherwise) {
    for (bool drag : {true, false}) {
        SCOPED_TRACE(drag);
        // Not load(), which would enter the rope at once: dragLinks has to be set before the rope
        // builds itself.
        auto* rope = dynamic_cast<ORVPhysicsChain*>(SceneLoader::createNode(fixture("rope.csb")));
        ASSERT_NE(rope, nullptr);
        rope->dragLinks = drag;
        scene->addChild(rope);
        h.step(1);
        const Vec2 on = world(rope->linkNodes[2]);
        h.touchDown(1, on);
        EXPECT_EQ(rope->links[2]->fingerNodes.size(), drag ? 1u : 0u);
        EXPECT_EQ(rope->touched, drag);
        // The two ways exclude each other: a grabbed link means no "mouse" node, and a link that
        // may not be dragged lets the touch start a push.
        EXPECT_EQ(scene->getChildByName("mouse") != nullptr, !drag);
        h.touchMove(1, on + Vec2(120, 0));
        h.stepSeconds(0.3);
        if (drag) {
            EXPECT_GT(world(rope->linkNodes[2]).x, on.x + 20);
        }
        h.touchUp(1, on + Vec2(120, 0));
        EXPECT_FALSE(rope->touched);
        rope->removeFromParent();
        h.step(1);
    }
}

TEST_F(Rope, TheRattleRisesOnlyWhileAHeldRopeMovesAndFallsWithinAThirdOfASecondOfTheLift) {
    // The manager has to exist before the rope asks for its sound.
    ORVAudioManager::sharedORVAudioManager(true);
    ORVPhysicsChain* rope = load();
    h.step(1);
    rope->setChainFX("fx_sketchbook_p7_arrastre");
    ASSERT_NE(rope->chainChannel, nullptr);
    auto volume = [&] {
        // Starts at -1, so that a failed query cannot pass for silence.
        float v = -1;
        rope->chainChannel->getVolume(&v);
        return v;
    };
    // A swinging rope that nobody holds stays silent.
    rope->headNode->getPhysicsBody()->setVelocity(Vec2(900, 0));
    h.stepSeconds(0.5);
    EXPECT_EQ(volume(), 0.0f);

    const Vec2 link = world(rope->linkNodes[3]);
    h.touchDown(1, link);
    ASSERT_TRUE(rope->touched);
    // The finger jumps between 60 points right and 60 points left on every frame, which keeps the
    // held rope moving for 18 frames, about 0.3 seconds.
    for (int i = 1; i <= 18; ++i) {
        h.touchMove(1, link + Vec2(i % 2 ? 60.0f : -60.0f, 0));
        h.step(1);
    }
    EXPECT_GT(volume(), 0.5f);
    h.touchUp(1, link);
    // The fade takes up to 0.3 seconds; the extra frame absorbs rounding in the step count.
    h.stepSeconds(0.3 + 1.0 / 60);
    EXPECT_EQ(volume(), 0.0f);
    ORVAudioManager::destroyInstance();
}

TEST_F(Rope, ASecondEnterBuildsOneRopeAndACancelledPushParksTheBall) {
    ORVPhysicsChain* rope = load();
    h.step(1);
    const std::size_t bodies = physics()->getAllBodies().size();
    EXPECT_EQ(bodies, 8u); // anchor, five links, head, ball
    // Keeps the rope alive while it has no parent, so that the same object can enter twice.
    RefPtr<ORVPhysicsChain> keep(rope);
    rope->removeFromParent();
    scene->addChild(rope);
    h.step(1);
    EXPECT_EQ(rope->linkNodes.size(), 5u);
    EXPECT_EQ(rope->links.size(), 5u);
    EXPECT_EQ(physics()->getAllBodies().size(), bodies);
    // One joint from the anchor to the first link, four between the five links and one to the
    // head. A second build on top of the first would raise this number.
    EXPECT_EQ(physics()->getAllJoints().size(), 6u);

    h.touchDown(1, Vec2(100, 300));
    h.touchCancel(1, Vec2(100, 300));
    EXPECT_EQ(scene->getChildByName("mouse"), nullptr);
    EXPECT_EQ(world(rope->pusherNode), Vec2(-50, -50));
    // A new finger must be able to push again, so the cancel may leave no trace of the old one.
    h.touchDown(2, Vec2(120, 300));
    EXPECT_NE(scene->getChildByName("mouse"), nullptr);
    EXPECT_EQ(world(rope->pusherNode), Vec2(120, 300));
    h.touchUp(2, Vec2(120, 300));
}

// Each case takes away one thing the rope needs and names the log line expected for it.
TEST_F(Rope, WithoutItsAnchorAShapeOrAPhysicsWorldItBuildsNothing) {
    struct Case {
        const char* what;
        const char* line;
    };
    const Case cases[] = {
        {"no anchor", "ORVPhysicsChain: no node 'anchorPoint'"},
        {"no shape", "ORVPhysicsChain: no shape 'chain2'"},
        {"no world", "ORVPhysicsChain: the scene has no physics world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        // This case has to come last, because it replaces the running scene that the others use.
        Scene* target = what == "no world" ? Scene::create() : scene;
        if (what == "no world") h.runScene(target);
        auto* rope = dynamic_cast<ORVPhysicsChain*>(SceneLoader::createNode(fixture("rope.csb")));
        ASSERT_NE(rope, nullptr);
        if (what == "no anchor") rope->removeChildByName("anchorPoint");
        // The erased shape stays missing for the next case too. That one still logs only the
        // missing world, so the world is checked before the shapes.
        if (what == "no shape") PhysicsShapeCache::getInstance()->bodyDefs.erase("chain2");
        h.logs().clear();
        target->addChild(rope);
        h.step(1);
        // Exactly one line: the build stops at the first thing it lacks.
        EXPECT_EQ(h.logs().count("ORVPhysicsChain:"), 1u);
        EXPECT_TRUE(h.logs().contains(c.line));
        EXPECT_TRUE(rope->links.empty());
        EXPECT_EQ(rope->headDraggable, nullptr);
        // All or nothing: the first link must have no body either, though only the shape of the
        // second is missing.
        for (Node* child : rope->getChildren())
            EXPECT_EQ(child->getPhysicsBody(), nullptr) << child->getName();
        // A rope that was not built still has to bear a whole touch and a frame.
        h.touchDown(1, Vec2(400, 800));
        h.touchMove(1, Vec2(420, 800));
        h.touchUp(1, Vec2(420, 800));
        h.step(1);
        rope->removeFromParent();
    }
}
