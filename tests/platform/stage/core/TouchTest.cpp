/*
 * Checks how the event dispatcher picks and orders listeners for touches and custom events.
 * Listeners are tied either to a node, where the tree's draw order decides, or to a fixed priority
 * number. Simulated fingers go in through the harness, callbacks append labels to a journal, and
 * the tests compare it with the expected sequence. A listener's answer to the began call decides
 * whether it hears the rest of that touch. Node-bound listeners go when their node is destroyed,
 * while fixed ones are removed by hand.
 */
#include "stage/core/Touch.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/nodes/Layer.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using namespace stage;
using stage::testing::Harness;

namespace {
// A listener that records what it hears under a label and claims per a flag.
struct Ear {
    std::string label;
    std::vector<std::string>* journal;
    // Returned from the began callback, and read anew at each touch.
    bool claim = true;
    bool swallow = false;
    EventListenerTouchOneByOne* listener = nullptr;

    // The callbacks capture this, so the Ear must stay at its address for as long as its listener
    // can be called. The swallow flag is passed on here once, and changing it later has no effect
    // on the listener.
    EventListenerTouchOneByOne* make() {
        listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this](Touch*, Event*) {
            journal->push_back(label + ":began");
            return claim;
        };
        listener->onTouchMoved = [this](Touch*, Event*) { journal->push_back(label + ":moved"); };
        listener->onTouchEnded = [this](Touch*, Event*) { journal->push_back(label + ":ended"); };
        listener->onTouchCancelled = [this](Touch*, Event*) { journal->push_back(label + ":cancelled"); };
        return listener;
    }
};

// Asked for on each call and not kept, because every harness brings up its own director.
EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}
} // namespace

TEST(Touch, SceneGraphListenersHearFrontMostFirst) {
    std::vector<std::string> journal; // outlives the harness, which exits the scene
    Harness h;
    Scene* scene = Scene::create();
    Node* back = Node::create();
    Node* backChild = Node::create();
    Node* front = Node::create();
    Node* under = Node::create();
    back->addChild(backChild);
    back->addChild(under, -1);
    scene->addChild(back);
    scene->addChild(front);
    h.runScene(scene);

    // None of them claims the touch, so the tap's end is heard by nobody and the journal holds
    // only the began calls.
    Ear ears[] = {{"back", &journal, false},
                  {"backChild", &journal, false},
                  {"front", &journal, false},
                  {"under", &journal, false}};
    // Registered in a different order from the one expected, so the result has to come from the
    // tree and not from the order of these calls.
    dispatcher()->addEventListenerWithSceneGraphPriority(ears[0].make(), back);
    dispatcher()->addEventListenerWithSceneGraphPriority(ears[1].make(), backChild);
    dispatcher()->addEventListenerWithSceneGraphPriority(ears[2].make(), front);
    dispatcher()->addEventListenerWithSceneGraphPriority(ears[3].make(), under);
    h.tap(Vec2(10, 10));
    // Drawn last hears first; a child drawn after its parent before it; z < 0 after the parent.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"front:began", "backChild:began", "back:began", "under:began"}));
}

TEST(Touch, ClaimingDecidesWhoHearsTheRestAndSwallowingStopsLaterListeners) {
    struct Case {
        bool frontClaims, frontSwallows;
        std::vector<std::string> expected;
    };
    // Swallowing takes effect only together with claiming: in the last row the front listener
    // swallows but declines, and the back one still gets the whole touch.
    const Case cases[] = {
        {true,
         false,
         {"front:began", "back:began", "front:moved", "back:moved", "front:ended", "back:ended"}},
        {false, false, {"front:began", "back:began", "back:moved", "back:ended"}},
        {true, true, {"front:began", "front:moved", "front:ended"}},
        {false, true, {"front:began", "back:began", "back:moved", "back:ended"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> journal;
        Harness h;
        Scene* scene = Scene::create();
        Node* back = Node::create();
        Node* front = Node::create();
        scene->addChild(back);
        scene->addChild(front);
        h.runScene(scene);
        Ear frontEar{"front", &journal, c.frontClaims, c.frontSwallows};
        Ear backEar{"back", &journal, true, false};
        dispatcher()->addEventListenerWithSceneGraphPriority(frontEar.make(), front);
        dispatcher()->addEventListenerWithSceneGraphPriority(backEar.make(), back);
        // One step gives a single move, so each claimer logs moved exactly once.
        h.drag(Vec2(0, 0), Vec2(10, 0), 1);
        EXPECT_EQ(journal, c.expected) << "claims " << c.frontClaims << " swallows " << c.frontSwallows;
    }
}

TEST(Touch, ACancelledTouchReachesOnlyItsClaimersAndAGoneClaimerLosesItQuietly) {
    std::vector<std::string> journal; // outlives the harness, which exits the scene
    Harness h;
    Scene* scene = Scene::create();
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    h.runScene(scene);
    // The front listener declines and the back one claims by default, so the cancel must reach
    // only the back one.
    Ear frontEar{"front", &journal, false}, backEar{"back", &journal};
    dispatcher()->addEventListenerWithSceneGraphPriority(frontEar.make(), front);
    dispatcher()->addEventListenerWithSceneGraphPriority(backEar.make(), back);
    h.touchDown(1, Vec2(1, 1));
    h.touchCancel(1, Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"front:began", "back:began", "back:cancelled"}));

    // The claimer's node goes away with the finger still down: the rest of the touch reaches nobody.
    journal.clear();
    h.touchDown(2, Vec2(1, 1));
    back->removeFromParent();
    // Ends the frame, so the removed node is really destroyed and not just detached. Its listener
    // goes with it, and not even a cancelled call is expected.
    h.step(1);
    h.touchMove(2, Vec2(5, 1));
    h.touchUp(2, Vec2(5, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"front:began", "back:began"}));
}

TEST(Touch, CustomEventsReachTheirNameInPriorityOrder) {
    std::vector<std::string> journal; // outlives the harness, which exits the scene
    Harness h;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    h.runScene(scene);
    Node* detached = Node::create(); // alive until the frame ends, never in the scene
    // Builds one callback per label. The suffix shows whether the dispatcher passed the user data
    // pointer through.
    auto heard = [&](const char* label) {
        return [&journal, label](EventCustom* e) {
            journal.push_back(std::string(label) + (e->getUserData() ? "+data" : ""));
        };
    };
    auto* late = EventListenerCustom::create("changed", heard("late"));
    auto* early = EventListenerCustom::create("changed", heard("early"));
    auto* graph = EventListenerCustom::create("changed", heard("graph"));
    auto* silent = EventListenerCustom::create("changed", heard("detached"));
    auto* other = EventListenerCustom::create("other", heard("other"));
    // Added out of order on purpose of the check below: -1 runs before the scene graph and 2 after
    // it. The listener on the detached node stays silent because its node is not in the running
    // scene.
    dispatcher()->addEventListenerWithFixedPriority(late, 2);
    dispatcher()->addEventListenerWithSceneGraphPriority(graph, node);
    dispatcher()->addEventListenerWithSceneGraphPriority(silent, detached);
    dispatcher()->addEventListenerWithFixedPriority(early, -1);
    dispatcher()->addEventListenerWithFixedPriority(other, 1);
    int data = 0;
    dispatcher()->dispatchCustomEvent("changed", &data);
    EXPECT_EQ(journal, (std::vector<std::string>{"early+data", "graph+data", "late+data"}));

    journal.clear();
    // Removal by name takes fixed and node-bound listeners alike and leaves those of other names.
    // The next dispatches pass no pointer, hence the bare label in the journal.
    dispatcher()->removeCustomEventListeners("changed");
    dispatcher()->dispatchCustomEvent("changed");
    dispatcher()->dispatchCustomEvent("other");
    EXPECT_EQ(journal, (std::vector<std::string>{"other"}));
    dispatcher()->removeEventListener(other);
}

TEST(Touch, FixedPrioritiesBelowZeroComeFirstAndAboveZeroLast) {
    std::vector<std::string> journal; // outlives the harness, which exits the scene
    Harness h;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    h.runScene(scene);
    Ear late{"late", &journal}, graph{"graph", &journal}, early{"early", &journal};
    dispatcher()->addEventListenerWithFixedPriority(late.make(), 1);
    dispatcher()->addEventListenerWithSceneGraphPriority(graph.make(), node);
    dispatcher()->addEventListenerWithFixedPriority(early.make(), -1);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"early:began", "graph:began", "late:began", "early:ended",
                                                 "graph:ended", "late:ended"}));
    // No node's end would remove these two, and their callbacks point at Ear objects on this
    // test's stack.
    dispatcher()->removeEventListener(late.listener);
    dispatcher()->removeEventListener(early.listener);
}

TEST(Touch, ListenersSurviveReparentingAndCleanupButPauseOutsideTheScene) {
    std::vector<std::string> journal; // outlives the harness, which exits the scene
    Harness h;
    Scene* scene = Scene::create();
    Node* holder = Node::create();
    Node* node = Node::create();
    scene->addChild(holder);
    scene->addChild(node);
    h.runScene(scene);
    Ear ear{"node", &journal};
    dispatcher()->addEventListenerWithSceneGraphPriority(ear.make(), node);

    // Keeps the node alive without a parent until the holder takes it, after which the release
    // balances this.
    node->retain();
    // Cleanup stops actions and schedules, but the listener must stay registered and wake again
    // when the node returns to the scene.
    node->removeFromParentAndCleanup(true);
    h.tap(Vec2(1, 1));
    EXPECT_TRUE(journal.empty()); // out of the scene: silent

    holder->addChild(node);
    node->release();
    h.tap(Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"node:began", "node:ended"}));

    // Pausing the node silences its listener; the parent's pause does not.
    journal.clear();
    holder->pause();
    h.tap(Vec2(1, 1));
    EXPECT_EQ(journal.size(), 2u);
    node->pause();
    h.tap(Vec2(1, 1));
    // The journal was not cleared after the previous tap, so a size still at 2 means this tap
    // added nothing.
    EXPECT_EQ(journal.size(), 2u);
}

TEST(Touch, StopPropagationAndRemovalFromInsideACallback) {
    std::vector<std::string> journal; // outlives the harness, which exits the scene
    Harness h;
    Scene* scene = Scene::create();
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    h.runScene(scene);
    Ear backEar{"back", &journal};
    dispatcher()->addEventListenerWithSceneGraphPriority(backEar.make(), back);
    auto* stopper = EventListenerTouchOneByOne::create();
    // Removes the node whose listener is being called, so the dispatcher must finish this call
    // without relying on the node's place in the tree. Although the callback claims the touch,
    // stopping propagation means the back listener is never offered it, so the lifting finger
    // reaches nobody.
    stopper->onTouchBegan = [&](Touch*, Event* e) {
        journal.push_back("front:began");
        e->stopPropagation();
        front->removeFromParent(); // its own node goes away mid-dispatch
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(stopper, front);
    h.tap(Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"front:began"}));
    journal.clear();
    // A fresh tap now reaches the back listener, since the front node is gone together with its
    // stopper.
    h.tap(Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"back:began", "back:ended"}));
}

TEST(Touch, TouchesKeepTheirIdentityAndReportLocations) {
    Harness h;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    h.runScene(scene);
    std::vector<Touch*> seen;
    std::vector<Vec2> previous;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(t);
        return true;
    };
    listener->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back(t);
        previous.push_back(t->getPreviousLocation());
    };
    listener->onTouchEnded = [&](Touch* t, Event*) {
        seen.push_back(t);
        EXPECT_EQ(t->getStartLocation(), Vec2(100, 200));
        EXPECT_EQ(t->getLocation(), Vec2(300, 200));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    h.drag(Vec2(100, 200), Vec2(300, 200), 2);
    // One began, two moves and one ended. The pointers are compared below because the same Touch
    // object must serve a finger from down to up, so that callers can use it as an identity.
    ASSERT_EQ(seen.size(), 4u);
    for (Touch* t : seen)
        EXPECT_EQ(t, seen[0]);
    // Two steps go from x 100 through 200 to 300, and each move reports where the finger was
    // before it: 100, then 200.
    EXPECT_EQ(previous, (std::vector<Vec2>{Vec2(100, 200), Vec2(200, 200)}));
}

TEST(Touch, AllAtOnceListenersGetTheTouchesNobodySwallowed) {
    Harness h;
    Scene* scene = Scene::create();
    auto* layer = createRef<Layer>();
    scene->addChild(layer);
    h.runScene(scene);
    struct Counting : Layer {
        int began = 0, ended = 0;
        void onTouchesBegan(const std::vector<Touch*>& t, Event*) override {
            // Adds up the touches and not the calls, so the total is 2 whether they arrive
            // together or one by one.
            began += static_cast<int>(t.size());
        }
        void onTouchesEnded(const std::vector<Touch*>& t, Event*) override {
            ended += static_cast<int>(t.size());
        }
    };
    auto* counting = createRef<Counting>();
    scene->addChild(counting);
    counting->setTouchEnabled(true);
    // The ids keep two fingers apart while both are down.
    h.touchDown(1, Vec2(1, 1));
    h.touchDown(2, Vec2(5, 5));
    h.touchUp(1, Vec2(1, 1));
    h.touchUp(2, Vec2(5, 5));
    EXPECT_EQ(counting->began, 2);
    EXPECT_EQ(counting->ended, 2);
}
