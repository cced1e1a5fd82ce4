/*
 * Plays timelines loaded from a fixture on a live scene and checks node poses, frame numbers and
 * callbacks. SetUp builds the scene and finds the animated nodes; a test then loads a timeline,
 * attaches it with runAction, starts a clip and advances the harness. At speed 1 a step moves the
 * timeline on by about one frame. The clip "animation" covers frames 0 to 30 and "animation1"
 * frames 30 to 60, which is where the step counts come from.
 */
#include "LoaderFixture.h"

#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/Scene.h"

#include <limits>
#include <vector>

using namespace stage;

class TimelinePlay : public LoaderFixture {
protected:
    void SetUp() override {
        // The base must come first, since the lines below use the harness and its fixture files.
        LoaderFixture::SetUp();
        scene = Scene::create();
        view = SceneLoader::createNode("timeline.csb");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // `view` without a null check.
        ASSERT_NE(view, nullptr);
        scene->addChild(view);
        harness->runScene(scene);
        mover = view->getChildByName("mover");
        fader = view->getChildByName("fader");
    }

    Timeline* load() {
        Timeline* t = SceneLoader::createTimeline("timeline.csb");
        // The ASSERT macros return without a value and so can't be used in a function that returns
        // a pointer; this one records the failure and goes on.
        EXPECT_NE(t, nullptr);
        return t;
    }

    Scene* scene = nullptr;
    Node* view = nullptr;
    Node* mover = nullptr;
    Node* fader = nullptr;
};

TEST_F(TimelinePlay, DirectFormPlaysTheClipOnTaggedNodesAndCallsBackOnceAtItsEnd) {
    Timeline* t = load();
    view->runAction(t);
    EXPECT_EQ(t->getEndFrame(), 60);
    EXPECT_EQ(t->getDuration(), 60);
    ASSERT_TRUE(t->play("animation", false));
    int ends = 0, otherEnds = 0, lastFrames = 0;
    t->setClipEndCallback("animation", [&] { ++ends; });
    t->setClipEndCallback("animation1", [&] { ++otherEnds; });
    // This callback fires at the end of the played clip, frame 30, and not at the timeline's end
    // frame 60.
    t->setLastFrameCallback([&] { ++lastFrames; });
    // Halfway through the clip: 300 * 15 / 30 = 150 and 60 * 15 / 30 = 30. The tolerances allow
    // for being up to about a frame off.
    harness->step(15);
    EXPECT_NEAR(mover->getPositionX(), 150.0f, 6.0f);
    EXPECT_NEAR(mover->getPositionY(), 30.0f, 2.0f);
    EXPECT_EQ(ends, 0);
    // 35 steps overshoot a clip of 30 frames, so the timeline must stop exactly on the last key
    // instead of running past it.
    harness->step(20);
    EXPECT_EQ(mover->getPosition(), Vec2(300, 60));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(lastFrames, 1);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(t->getCurrentFrame(), 30);
    // A finished clip stays finished: more steps neither repeat its callback nor run on into the
    // second clip.
    harness->step(40);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(otherEnds, 0);

    // The second clip: eased opacity, and a step property that switches at its key.
    ASSERT_TRUE(t->play("animation1", false));
    harness->step(15);
    EXPECT_GT(fader->getOpacity(), 128); // sine-in stays high in the first half
    EXPECT_LT(fader->getOpacity(), 255);
    EXPECT_TRUE(fader->isVisible());
    harness->step(20);
    EXPECT_EQ(fader->getOpacity(), 0);
    EXPECT_FALSE(fader->isVisible());
}

TEST_F(TimelinePlay, LoopingClipCallsBackEveryPass) {
    Timeline* t = load();
    view->runAction(t);
    t->play("animation", true);
    int ends = 0;
    t->setClipEndCallback("animation", [&] { ++ends; });
    // Passes end at about frames 30, 60 and 90, which gives three calls and leaves the fourth pass
    // near frame 5.
    harness->step(95);
    EXPECT_EQ(ends, 3);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_LT(t->getCurrentFrame(), 30);
}

TEST_F(TimelinePlay, ClonesKeepTheirOwnStateAndCallbacks) {
    // The base is never run on a node, so this reference keeps it alive while its clones play.
    RefPtr<Timeline> base(load());
    Node* other = SceneLoader::createNode("timeline.csb");
    scene->addChild(other);
    Timeline* a = base->clone();
    Timeline* b = base->clone();
    view->runAction(a);
    other->runAction(b);
    int aEnds = 0, bEnds = 0;
    a->play("animation", false);
    a->setClipEndCallback("animation", [&] { ++aEnds; });
    harness->step(10);
    b->play("animation1", false);
    b->setClipEndCallback("animation1", [&] { ++bEnds; });
    // Clone `a` has now had 10 + 5 steps from frame 0, and `b` 5 steps from frame 30.
    harness->step(5);
    EXPECT_NEAR(a->getCurrentFrame(), 15, 1);
    EXPECT_NEAR(b->getCurrentFrame(), 35, 1);
    // `a` is past its end, while `b` is near frame 55, with five frames to go. The two movers
    // therefore differ: one rests at the first clip's end, the other is already on its way down.
    harness->step(20);
    EXPECT_EQ(aEnds, 1);
    EXPECT_EQ(bEnds, 0);
    EXPECT_EQ(mover->getPosition(), Vec2(300, 60));
    EXPECT_EQ(other->getChildByName("mover")->getPositionX(), 300.0f);
    EXPECT_LT(other->getChildByName("mover")->getPositionY(), 60.0f);
    harness->step(20);
    EXPECT_EQ(bEnds, 1);
    EXPECT_FALSE(base->isPlaying());
    EXPECT_EQ(base->getCurrentFrame(), 0);
}

TEST_F(TimelinePlay, MissingClipPlaysNothingAndNeverCallsBack) {
    Timeline* t = load();
    view->runAction(t);
    bool called = false;
    EXPECT_FALSE(t->play("animation7", false));
    t->setClipEndCallback("animation7", [&] { called = true; });
    t->setLastFrameCallback([&] { called = true; });
    // Longer than the whole timeline, so a fallback to playing all 60 frames would show up as a
    // callback or a moved node.
    harness->step(90);
    EXPECT_FALSE(called);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(mover->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(harness->logs().contains("no clip named \"animation7\""));
}

TEST_F(TimelinePlay, FrameEventsReachTheCallbackWithTheirNames) {
    Timeline* t = load();
    view->runAction(t);
    std::vector<std::pair<std::string, int>> heard;
    t->setFrameEventCallback([&](const std::string& name, int frame) { heard.emplace_back(name, frame); });
    t->playFrames(0, 60, false);
    harness->step(70);
    // Two events share frame 10 and must arrive separately and in this order. The ten extra steps
    // would reveal an event sent twice.
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, int>>{{"hit", 10}, {"second", 10}, {"boom", 40}}));
}

TEST_F(TimelinePlay, StaysBoundToNodesMovedUnderAnotherParent) {
    Timeline* t = load();
    view->runAction(t);
    // A container takes the node over after the timeline started, even one outside the view.
    Node* container = Node::create();
    scene->addChild(container);
    // Holds the node while it has no parent, as removal gives up the old parent's reference. The
    // release below pairs with it once the container has taken the node.
    mover->retain();
    mover->removeFromParentAndCleanup(false);
    container->addChild(mover);
    mover->release();
    t->play("animation", false);
    harness->step(35);
    EXPECT_EQ(mover->getPosition(), Vec2(300, 60));
}

TEST_F(TimelinePlay, SpeedFramesAndPause) {
    Timeline* t = load();
    view->runAction(t);
    t->setTimeSpeed(2.0f);
    t->setTimeSpeed(std::numeric_limits<float>::infinity()); // ignored
    // NaN compares false with every number, so a plain "below 0" test would let it through.
    t->setTimeSpeed(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(t->getTimeSpeed(), 2.0f);
    int ends = 0;
    t->play("animation", false);
    t->setClipEndCallback("animation", [&] { ++ends; });
    // 16 steps at double speed make 32 frames, enough to end the 30-frame clip once.
    harness->step(16);
    EXPECT_EQ(ends, 1);

    // A frame set just before play() is where the loop starts; later passes start at the clip's start.
    t->setTimeSpeed(1.0f);
    t->setCurrentFrame(20);
    t->play("animation", true);
    // From frame 20 only 10 frames remain, so 11 steps complete this pass. The callback set before
    // still counts although play() was called again.
    harness->step(11);
    EXPECT_EQ(ends, 2);
    harness->step(5);
    // A pass that restarted at frame 0 is near 6 by now; one that restarted at 20 would be near
    // 26.
    EXPECT_LT(t->getCurrentFrame(), 10);

    t->pauseAtFrame(30);
    EXPECT_FALSE(t->isPlaying());
    // No step lies between, so pauseAtFrame itself must pose the nodes.
    EXPECT_EQ(mover->getPosition(), Vec2(300, 60));
    harness->step(10);
    EXPECT_EQ(t->getCurrentFrame(), 30);
    EXPECT_EQ(ends, 2);
}

TEST_F(TimelinePlay, ReplayingACloneOnTheSameNodeStopsTheOlderOne) {
    RefPtr<Timeline> base(load());
    // The count is taken relative to whatever the view already runs.
    const std::size_t before = view->getNumberOfRunningActions();
    for (int i = 0; i < 5; ++i) {
        Timeline* clone = base->clone();
        view->runAction(clone);
        clone->play("animation", false);
        // Three steps are far from the clip's end, so an older clone can disappear only by being
        // replaced, not by finishing.
        harness->step(3);
    }
    EXPECT_EQ(view->getNumberOfRunningActions(), before + 1);
}

// A valid file without a timeline is no error: the result is an empty timeline, not the null given
// for a malformed or missing file.
TEST_F(TimelinePlay, FileWithoutTimelineGivesAnEmptyOne) {
    Timeline* t = SceneLoader::createTimeline("page.csb");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getDuration(), 0);
    EXPECT_FALSE(t->play("animation", true));
}
