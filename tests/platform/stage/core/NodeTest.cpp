/*
 * Exercises the node tree through a live director: the order of enter, finish and exit calls, what
 * cleanup and pausing stop, how long a detached node lives, space conversions, draw order and
 * cascading opacity. Each test keeps a Harness on its stack, builds nodes, hands a scene to
 * runScene where running state matters, and moves time on with step, whose argument is a number of
 * frames. The lifecycle tests compare a journal of strings that the nodes append to. It is
 * declared before the harness because locals are destroyed in reverse order and the nodes write to
 * it during shutdown.
 */
#include "stage/nodes/Node.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/nodes/Layer.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using namespace stage;
using stage::testing::Harness;

namespace {
// Records its lifecycle calls into a shared journal.
struct Probe : Node {
    std::vector<std::string>* journal = nullptr;
    int updates = 0;
    // Sets the journal before the node can join a tree, because adding it to a running parent
    // calls onEnter at once, which writes through the pointer unchecked.
    static Probe* make(const std::string& name, std::vector<std::string>* journal) {
        auto* p = createRef<Probe>();
        p->setName(name);
        p->journal = journal;
        return p;
    }
    // The base call enters the children, so making it first puts their lines ahead of this node's
    // own. The exit and finish overrides write first and so list the parent before its children.
    void onEnter() override {
        Node::onEnter();
        journal->push_back("enter " + getName());
    }
    void onExit() override {
        journal->push_back("exit " + getName());
        Node::onExit();
    }
    void onEnterTransitionDidFinish() override {
        journal->push_back("finish " + getName());
        Node::onEnterTransitionDidFinish();
    }
    void update(float) override { ++updates; }
};
} // namespace

TEST(NodeLifecycle, EnteringVisitsChildrenFirstAndAddingToARunningParentEntersTheSubtree) {
    std::vector<std::string> journal; // outlives the harness, which exits the scene
    Harness h;
    Scene* scene = Scene::create();
    Probe* parent = Probe::make("parent", &journal);
    parent->addChild(Probe::make("child", &journal));
    scene->addChild(parent);
    h.runScene(scene);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"enter child", "enter parent", "finish parent", "finish child"}));

    journal.clear();
    Probe* late = Probe::make("late", &journal);
    late->addChild(Probe::make("lateChild", &journal));
    // The parent is already running, so this one call must both enter and finish the whole
    // subtree; no frame is stepped before the comparison.
    parent->addChild(late);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"enter lateChild", "enter late", "finish late", "finish lateChild"}));

    journal.clear();
    late->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"exit late", "exit lateChild"}));
    // The pointer can still be read because a removed node lives until the frame ends, and no
    // frame has been stepped since.
    EXPECT_FALSE(late->isRunning());
}

// A child whose own onEnter adds a node to its parent, which is still entering.
struct SiblingAdder : Probe {
    Node* added = nullptr;
    // Runs while the parent's base onEnter is walking its children, so addChild grows the list
    // during that walk. The new node must enter exactly once, neither skipped nor entered twice.
    void onEnter() override {
        Probe::onEnter();
        added = Probe::make("added", journal);
        getParent()->addChild(added);
    }
};

TEST(NodeLifecycle, AChildAddedWhileItsParentEntersEntersToo) {
    std::vector<std::string> journal; // outlives the harness, which exits the scene
    Harness h;
    Scene* scene = Scene::create();
    Probe* parent = Probe::make("parent", &journal);
    auto* adder = createRef<SiblingAdder>();
    adder->setName("adder");
    adder->journal = &journal;
    parent->addChild(adder);
    scene->addChild(parent);
    h.runScene(scene);
    ASSERT_NE(adder->added, nullptr);
    EXPECT_TRUE(adder->added->isRunning());
    EXPECT_EQ(journal, (std::vector<std::string>{"enter adder", "enter added", "enter parent",
                                                 "finish parent", "finish adder", "finish added"}));
    adder->added->scheduleUpdate();
    h.step(2);
    // The cast holds because Probe::make built the node, although the field stores it as a plain
    // Node.
    EXPECT_EQ(static_cast<Probe*>(adder->added)->updates, 2);
}

TEST(NodeLifecycle, CleanupStopsActionsAndSchedulesOfTheWholeSubtree) {
    std::vector<std::string> journal; // outlives the harness, which exits the scene
    Harness h;
    Scene* scene = Scene::create();
    Probe* parent = Probe::make("parent", &journal);
    Probe* child = Probe::make("child", &journal);
    parent->addChild(child);
    scene->addChild(parent);
    h.runScene(scene);
    child->scheduleUpdate();
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    child->runAction(MoveBy::create(10, Vec2(100, 0)));
    h.step(2);
    // Asserted first, since the later checks for no change would prove nothing if no work had been
    // running.
    ASSERT_GT(child->updates, 0);
    ASSERT_GT(ticks, 0);

    parent->retain();
    parent->removeFromParentAndCleanup(true);
    // The subtree is back in the running scene, so only the cleanup can explain that the child
    // stays idle. The move lasts 10 seconds, far beyond the frames stepped, so it cannot simply
    // have ended.
    scene->addChild(parent);
    parent->release();
    int updates = child->updates, ticksBefore = ticks;
    Vec2 position = child->getPosition();
    h.step(5);
    EXPECT_EQ(child->updates, updates);
    EXPECT_EQ(ticks, ticksBefore);
    EXPECT_EQ(child->getPosition(), position);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}

TEST(NodeLifecycle, ANodeRemovedAndAddedAgainInOneFrameSurvives) {
    Harness h;
    Scene* scene = Scene::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* moved = Node::create();
    a->addChild(moved);
    scene->addChild(a);
    scene->addChild(b);
    h.runScene(scene);
    WeakPtr<Node> weak(moved);

    // No retain is needed between the two calls: the reference dropped here is only released when
    // the frame ends, and by then the new parent holds its own.
    moved->removeFromParentAndCleanup(false);
    b->addChild(moved);
    h.step(3);
    ASSERT_TRUE(weak);
    EXPECT_EQ(moved->getParent(), b);
    EXPECT_TRUE(moved->isRunning());

    moved->removeFromParent();
    EXPECT_TRUE(weak); // until the frame ends
    // The deferred release happens in this step, so from here on the raw pointer dangles and only
    // the weak one may be asked.
    h.step(1);
    EXPECT_FALSE(weak);
}

TEST(NodeLifecycle, DestroyingANodeClearsItsChildrensParent) {
    Harness h;
    Node* parent = Node::create();
    parent->retain();
    Node* child = Node::create();
    child->retain();
    parent->addChild(child);
    // The test's own reference goes here and the last one at the end of the next frame. The child
    // outlives its parent through its separate retain, so its parent pointer can still be read.
    parent->release();
    h.step(1);
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

TEST(NodeLifecycle, ALayerThatOutlivesTheEngineGoesQuietly) {
    Layer* layer = nullptr;
    {
        Harness h;
        layer = Layer::create();
        layer->setTouchEnabled(true);
        layer->retain();
    }
    ASSERT_EQ(Director::existingInstance(), nullptr);
    layer->release();
    EXPECT_EQ(Director::existingInstance(), nullptr); // no engine built again to destroy it
}

TEST(NodeLifecycle, AddingANodeThatHasAParentIsRefused) {
    Harness h;
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child);
    second->addChild(child);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    EXPECT_TRUE(h.logs().contains("already has a parent"));

    // Nor can a node go under itself or its own descendant: the tree would become a loop.
    first->addChild(first);
    // The child already sits under first, so this would close a loop. Protected children are a
    // separate list and need the same guard.
    child->addChild(first);
    child->addProtectedChild(first);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(child->getChildrenCount(), 0u);
    EXPECT_TRUE(child->getProtectedChildren().empty());
    EXPECT_EQ(h.logs().count("cannot be added under itself"), 3u);
}

TEST(NodePause, PauseDoesNotCascadeAndSchedulingBeforeEnterWaits) {
    std::vector<std::string> journal; // outlives the harness, which exits the scene
    Harness h;
    Scene* scene = Scene::create();
    Probe* parent = Probe::make("parent", &journal);
    Probe* child = Probe::make("child", &journal);
    parent->addChild(child);
    scene->addChild(parent);
    // Three frames pass before the director takes the scene, and without this reference it would
    // be gone after the first of them.
    scene->retain();
    parent->scheduleUpdate();
    child->scheduleUpdate();
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    h.step(3);
    EXPECT_EQ(parent->updates, 0); // not running yet
    EXPECT_EQ(ticks, 0);

    h.runScene(scene);
    scene->release();
    h.step(2);
    EXPECT_GT(parent->updates, 0);
    EXPECT_GT(ticks, 0);

    parent->pause();
    int parentUpdates = parent->updates, childUpdates = child->updates;
    h.step(3);
    EXPECT_EQ(parent->updates, parentUpdates);
    EXPECT_EQ(child->updates, childUpdates + 3);
    parent->resume();
    h.step(1);
    // Exactly one more: the three paused frames are not made up for on resuming.
    EXPECT_EQ(parent->updates, parentUpdates + 1);
}

TEST(NodeTransform, BoundingBoxAndSpaceConversions) {
    Harness h;
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(10, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(30, 40);
    parent->addChild(child);

    // The box is in the parent's space, so the parent's scale plays no part. The anchor lies at
    // (5, 10) inside the 10 by 20 content, which puts the origin at (30 - 5, 40 - 10) = (25, 30).
    EXPECT_TRUE(child->getBoundingBox().equals(Rect(25, 30, 10, 20)));
    Vec2 world = child->convertToWorldSpace(Vec2(0, 0)); // bottom-left of the content
    EXPECT_NEAR(world.x, 100 + 2 * 25, 1e-3);
    EXPECT_NEAR(world.y, 50 + 2 * 30, 1e-3);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);

    child->setRotation(90); // clockwise: +x goes to -y
    Rect rotated = child->getBoundingBox();
    EXPECT_NEAR(rotated.size.width, 20, 1e-3);
    EXPECT_NEAR(rotated.size.height, 10, 1e-3);
    // Subtracting two converted points cancels the translation and leaves rotation and scale: (1,
    // 0) turns to (0, -1), and the parent's scale of 2 makes it (0, -2).
    Vec2 tip = child->convertToWorldSpaceAR(Vec2(1, 0)) - child->convertToWorldSpaceAR(Vec2(0, 0));
    EXPECT_NEAR(tip.x, 0, 1e-3);
    EXPECT_NEAR(tip.y, -2, 1e-3);

    // Anchors outside 0..1 are allowed.
    child->setRotation(0);
    // The anchor is now at (10, -20) from the content's corner, so the origin becomes (30 - 10, 40
    // + 20) = (20, 60).
    child->setAnchorPoint(Vec2(1, -1));
    EXPECT_TRUE(child->getBoundingBox().equals(Rect(20, 60, 10, 20)));
}

TEST(NodeTree, ChildrenKeepInsertionOrderWhileDrawingFollowsZ) {
    Harness h;
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 2);
    parent->addChild(b, -1);
    parent->addChild(c, 2);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{a, b, c}));
    // Nodes a and c share z 2, so insertion order breaks the tie.
    EXPECT_EQ(parent->getChildrenInDrawOrder(), (std::vector<Node*>{b, a, c}));
    a->setLocalZOrder(5);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{a, b, c}));
    EXPECT_EQ(parent->getChildrenInDrawOrder(), (std::vector<Node*>{b, c, a}));
}

TEST(NodeColor, CascadingIsOffByDefaultAndFactorsMultiply) {
    Harness h;
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandChild = Node::create();
    parent->addChild(child);
    child->addChild(grandChild);
    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    parent->setOpacity(128);
    // The flag belongs to the node that passes its opacity on: the parent's decides what the child
    // receives, and the child's decides what the grandchild receives.
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    // In integers 128 * 128 / 255 is 64. The grandchild's own 255 leaves that value unchanged.
    EXPECT_EQ(child->getDisplayedOpacity(), 128 * 128 / 255);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), (128 * 128 / 255) * 255 / 255);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}
