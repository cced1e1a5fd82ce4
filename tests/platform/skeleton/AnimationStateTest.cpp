/*
 * Plays the animations of state.json through an AnimationState and checks two results: the local
 * bone values after a step and the ordered list of listener callbacks. A Rig owns the objects
 * involved, and its step() advances time, applies the pose and then updates the world transforms.
 * setAnimation() delivers nothing by itself, so the tests typically clear the log, change a track,
 * step and only then compare. The expected numbers follow from the animation lengths and key
 * values listed above Rig.
 */
#include <gtest/gtest.h>

#include "SkeletonTestSupport.h"
#include "skeleton/Animation.h"
#include "skeleton/AnimationState.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

using namespace skeleton;
using skeleton::test::fixture;
using skeleton::test::LogCapture;

namespace {

// state.json: "idle" loops 1 s (bone a 0 -> 10, events edge@0, tick@0.5, tick@0.95), "tap" is 0.5 s
// (a 0 -> 90), "zero" holds a at 0, "ninety" holds a at 90, "moveb" holds b 10 right of its setup x 5.
class Rig {
public:
    // Loads the fixture and hooks one logger to each kind of callback. The lambdas capture this,
    // so a Rig must stay at the address where it was built.
    Rig() {
        SkeletonJson json(nullptr);
        data = json.readSkeletonDataFile(fixture("state.json"));
        // The RefPtr took a reference of its own, so the one that came with the new object is
        // given back and data remains the owner.
        data->release();
        skeleton = std::make_unique<Skeleton>(data.get());
        stateData = std::make_unique<AnimationStateData>(data.get());
        state = std::make_unique<AnimationState>(*stateData);
        state->getListeners().start = [this](TrackEntry* e) { record("start", e); };
        state->getListeners().interrupt = [this](TrackEntry* e) { record("interrupt", e); };
        state->getListeners().end = [this](TrackEntry* e) { record("end", e); };
        state->getListeners().complete = [this](TrackEntry* e) { record("complete", e); };
        state->getListeners().dispose = [this](TrackEntry* e) { record("dispose", e); };
        // Events are logged without a prefix, as in "tick(3,mid)". The float value is left out,
        // and the test that needs it collects it through an entry listener.
        state->getListeners().event = [this](TrackEntry*, const Event& ev) {
            log.push_back(ev.getName() + "(" + std::to_string(ev.intValue) + "," + ev.stringValue + ")");
        };
    }

    // The order matters: apply() poses the skeleton for the time that update() has just set, and
    // the world transforms are computed from that pose.
    void step(float dt) {
        state->update(dt);
        state->apply(*skeleton);
        skeleton->updateWorldTransform();
    }
    // Steps and returns what was delivered in that step.
    std::vector<std::string> stepLog(float dt) {
        log.clear();
        step(dt);
        return log;
    }
    float rotationA() { return skeleton->findBone("a")->rotation; }
    float xB() { return skeleton->findBone("b")->x; }
    bool logged(const std::string& what) const {
        return std::find(log.begin(), log.end(), what) != log.end();
    }
    int count(const std::string& what) const {
        return static_cast<int>(std::count(log.begin(), log.end(), what));
    }
    // Gives the position of the first match, or -1 if it was never logged, so a missing callback
    // also fails an order check.
    int index(const std::string& what) const {
        auto it = std::find(log.begin(), log.end(), what);
        return it == log.end() ? -1 : static_cast<int>(it - log.begin());
    }

    // Members are destroyed in reverse order, so state goes before the stateData it was built on,
    // and data goes after the objects that were given its raw pointer.
    stage::RefPtr<SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
    std::vector<std::string> log;

private:
    void record(const char* what, TrackEntry* e) {
        log.push_back(std::string(what) + ":" + e->getAnimation()->getName());
    }
};

TEST(AnimationState, EndFiresWhenReplacedThenDisposeAfterTheMix) {
    Rig rig;
    rig.state->setAnimation(0, "idle", true);
    rig.step(0.1f);
    // Set before the switch to "tap" so that this pair gets a 0.2 s mix, which the two 0.1 s steps
    // below take to its half and then to its end.
    rig.stateData->setMix("idle", "tap", 0.2f);
    rig.log.clear();
    TrackEntry* tap = rig.state->setAnimation(0, "tap", false);
    ASSERT_TRUE(tap);
    // Nothing is delivered before the next apply.
    EXPECT_TRUE(rig.log.empty());
    rig.step(0.1f);
    // The three callbacks of a replacement arrive in one step, the old entry's before the new
    // one's. "idle" is not disposed yet because the mix still reads its pose through
    // getMixingFrom().
    EXPECT_EQ(rig.index("interrupt:idle"), 0);
    EXPECT_EQ(rig.index("end:idle"), 1);
    EXPECT_EQ(rig.index("start:tap"), 2);
    EXPECT_FALSE(rig.logged("dispose:idle"));
    EXPECT_EQ(tap->getMixingFrom()->getAnimation()->getName(), "idle");
    // The mix reaches 0.2 s here, so the old entry is let go and the link to it is cleared.
    rig.step(0.1f);
    EXPECT_TRUE(rig.logged("dispose:idle"));
    EXPECT_EQ(tap->getMixingFrom(), nullptr);
}

TEST(AnimationState, NonLoopingEntryEndsClearsTheTrackAndHoldsItsPose) {
    Rig rig;
    rig.state->setAnimation(0, "tap", false);
    // 40 frames make about 0.67 s, safely past the 0.5 s length of "tap".
    for (int i = 0; i < 40; ++i)
        rig.step(1.0f / 60);
    // Comparing the full list also proves that the frames after the end add no second complete or
    // end.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"start:tap", "complete:tap", "end:tap", "dispose:tap"}));
    EXPECT_EQ(rig.state->getCurrent(0), nullptr);
    EXPECT_FLOAT_EQ(rig.rotationA(), 90);
    for (int i = 0; i < 10; ++i)
        rig.step(1.0f / 60);
    EXPECT_FLOAT_EQ(rig.rotationA(), 90);
    // Another track playing does not disturb the held pose of the bone it does not key.
    rig.state->setAnimation(1, "moveb", true);
    rig.step(0.1f);
    EXPECT_FLOAT_EQ(rig.rotationA(), 90);
    EXPECT_FLOAT_EQ(rig.xB(), 15);
}

TEST(AnimationState, EndFiresWhenAQueuedEntryTakesOver) {
    Rig rig;
    TrackEntry* tap = rig.state->setAnimation(0, "tap", false);
    int ends = 0;
    // An entry listener runs in addition to the state-wide one, so the same end shows up both in
    // this counter and in the log.
    tap->setEndListener([&](TrackEntry*) { ++ends; });
    // A delay of 0 means "when the previous entry is done". It is resolved when the entry is
    // added: 0.5 s for "tap", as no mix is set for the pair.
    TrackEntry* idle = rig.state->addAnimation(0, "idle", true, 0);
    EXPECT_FLOAT_EQ(idle->getDelay(), 0.5f);
    EXPECT_EQ(rig.stepLog(0.25f), (std::vector<std::string>{"start:tap"}));
    rig.log.clear();
    // Reaches 0.45 s, still short of the hand-over at 0.5 s.
    rig.step(0.2f);
    EXPECT_EQ(ends, 0);
    rig.step(0.1f); // 0.55: the hand-over happened 0.05 s ago
    EXPECT_EQ(ends, 1);
    // The whole hand-over fits in one step. "tap" completes before it is interrupted, the key of
    // "idle" at time 0 fires although the step lands past it, and without a mix "tap" is disposed
    // at once.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"complete:tap", "interrupt:tap", "end:tap", "start:idle",
                                                 "edge(0,)", "dispose:tap"}));
    EXPECT_EQ(rig.state->getCurrent(0), idle);
    // The 0.05 s left over after the hand-over goes to the new entry and is not lost. At 10
    // degrees per second it turns a by 0.5.
    EXPECT_NEAR(idle->getTrackTime(), 0.05f, 1e-5);
    EXPECT_NEAR(rig.rotationA(), 0.5f, 1e-4);
}

TEST(AnimationState, QueuedDelaysCountFromThePreviousEntryAndTheMix) {
    struct Row {
        float delay;
        float mix;
        float takeover; // seconds after the start of "tap" (0.5 s long)
    };
    // A positive delay counts from the start of "tap", so 0.1 gives 0.1. Zero or less counts back
    // from its end and also takes off the mix: 0.5 - 0.2 = 0.3, and 0.5 - 0.1 = 0.4.
    const Row rows[] = {{0.0f, 0.0f, 0.5f}, {0.0f, 0.2f, 0.3f}, {0.1f, 0.0f, 0.1f}, {-0.1f, 0.0f, 0.4f}};
    for (const Row& row : rows) {
        Rig rig;
        rig.stateData->setMix("tap", "idle", row.mix);
        rig.state->setAnimation(0, "tap", false);
        rig.state->addAnimation(0, "idle", true, row.delay);
        float t = 0;
        // The limit of 2 s ends the loop if the hand-over never comes, and the comparison below
        // then fails.
        while (!rig.logged("start:idle") && t < 2) {
            rig.step(0.01f);
            t += 0.01f;
        }
        // A start is noticed only at the end of a 0.01 s step, so the tolerance is slightly more
        // than one step.
        EXPECT_NEAR(t, row.takeover, 0.011f) << row.delay << " " << row.mix;
    }
    // After a looping entry: the end of its current loop.
    Rig rig;
    rig.state->setAnimation(0, "idle", true);
    // 1.25 s lies in the second loop of the 1 s animation, which ends at 2.0.
    rig.step(1.25f);
    TrackEntry* tap = rig.state->addAnimation(0, "tap", false, 0);
    EXPECT_FLOAT_EQ(tap->getDelay(), 2.0f);
}

TEST(AnimationState, CompleteFiresOncePerLoop) {
    Rig rig;
    TrackEntry* idle = rig.state->setAnimation(0, "idle", true);
    int completes = 0;
    idle->setCompleteListener([&](TrackEntry*) { ++completes; });
    // 200 frames pass the loop ends at 1, 2 and 3 s but not the one at 4 s.
    for (int i = 0; i < 200; ++i)
        rig.step(1.0f / 60); // 3.33 s
    EXPECT_EQ(completes, 3);
    EXPECT_EQ(rig.count("complete:idle"), 3);
    EXPECT_FALSE(rig.logged("end:idle"));
}

TEST(AnimationState, EventsFireOncePerPassAlsoAcrossTheLoopBoundary) {
    Rig rig;
    TrackEntry* idle = rig.state->setAnimation(0, "idle", true);
    std::vector<float> floats;
    // The first value collected belongs to "edge" at time 0, so index 1 is the tick at 0.5.
    idle->setEventListener([&](TrackEntry*, const Event& e) { floats.push_back(e.floatValue); });
    using V = std::vector<std::string>;
    // One row per 0.25 s step, a size that floats hold exactly, so the keys at 0.5 and the loop
    // end at 1.0 are hit precisely. A key on the end of a step fires in that step and must not
    // fire again in the next one, which is why the third row is empty.
    const V expected[] = {
        {"start:idle", "edge(0,)"},
        {"tick(3,mid)"},
        {},
        {"tick(7,default)", "complete:idle",
         "edge(0,)"}, // 0.75 -> 1.0: the end of one loop, the start of the next
        {},
        {"tick(3,mid)"},
        {},
        {"tick(7,default)", "complete:idle", "edge(0,)"},
    };
    for (const V& step : expected)
        EXPECT_EQ(rig.stepLog(0.25f), step);
    // Crossing the boundary inside one frame.
    rig.log.clear();
    // The edge at 2.0 was already delivered by the last row above, so it must not come again here.
    rig.step(0.9f); // 2.0 -> 2.9: tick@2.5
    rig.step(0.2f); // 2.9 -> 3.1: tick@2.95, complete, edge@3.0
    EXPECT_EQ(rig.log, (V{"tick(3,mid)", "tick(7,default)", "complete:idle", "edge(0,)"}));
    ASSERT_GE(floats.size(), 3u);
    EXPECT_FLOAT_EQ(floats[1], 0.5f); // the event's default float
}

TEST(AnimationState, ListenerMaySetANewAnimationOnItsOwnTrackDuringEnd) {
    Rig rig;
    TrackEntry* tap = rig.state->setAnimation(0, "tap", false);
    int ends = 0;
    // Runs while the state is delivering callbacks. The entry set here must survive the clearing
    // of the track that normally follows the end of a non-looping entry.
    tap->setEndListener([&](TrackEntry* e) {
        ++ends;
        // The ending entry stays valid during its callbacks.
        e->setTimeScale(0);
        EXPECT_EQ(e->getAnimation()->getName(), "tap");
        ASSERT_TRUE(rig.state->setAnimation(e->getTrackIndex(), "idle", true));
    });
    for (int i = 0; i < 36; ++i)
        rig.step(1.0f / 60); // 0.6 s
    // Replacing the entry from within its own end callback must not end it a second time.
    EXPECT_EQ(ends, 1);
    ASSERT_TRUE(rig.state->getCurrent(0));
    EXPECT_EQ(rig.state->getCurrent(0)->getAnimation()->getName(), "idle");
    EXPECT_TRUE(rig.logged("start:idle"));
    EXPECT_TRUE(rig.logged("dispose:tap"));
    // "idle" has now run for more than 0.5 s at 10 degrees per second. Its exact time depends on
    // the frame in which "tap" ended, so the second check takes it from the entry.
    rig.step(0.5f);
    EXPECT_GT(rig.rotationA(), 5.0f);
    EXPECT_NEAR(rig.rotationA(), 10.0f * rig.state->getCurrent(0)->getAnimationTime(), 1e-3);
}

TEST(AnimationState, TimeScaleZeroFreezesOnTheFirstFrame) {
    Rig rig;
    TrackEntry* tap = rig.state->setAnimation(0, "tap", false);
    // Set before the first step, so the entry still starts and poses the skeleton but its time
    // stays at 0 however often it is stepped.
    tap->setTimeScale(0);
    for (int i = 0; i < 30; ++i)
        rig.step(0.1f);
    EXPECT_FLOAT_EQ(rig.rotationA(), 0);
    EXPECT_FLOAT_EQ(tap->getTrackTime(), 0);
    EXPECT_FALSE(rig.logged("complete:tap"));
    tap->setTimeScale(1);
    // "tap" turns a by 180 degrees per second: 0.25 s gives 45.
    rig.step(0.25f);
    EXPECT_FLOAT_EQ(rig.rotationA(), 45);
    // The new scale affects only time still to come: 0.25 + 0.1 * 2 = 0.45 s, or 81 degrees. Time
    // already played is not rescaled.
    tap->setTimeScale(2);
    rig.step(0.1f);
    EXPECT_FLOAT_EQ(rig.rotationA(), 81);
}

TEST(AnimationState, MixingBlendsTheTwoPosesOverTheMixDuration) {
    Rig rig;
    rig.stateData->setMix("zero", "ninety", 0.3f);
    rig.stateData->setMix("moveb", "ninety", 0.3f);
    rig.state->setAnimation(0, "zero", true);
    rig.step(0.1f);
    EXPECT_FLOAT_EQ(rig.rotationA(), 0);
    rig.state->setAnimation(0, "ninety", true);
    // Half of the 0.3 s mix, so a is halfway between 0 and 90.
    rig.step(0.15f);
    EXPECT_NEAR(rig.rotationA(), 45, 1e-3);
    rig.step(0.15f);
    EXPECT_NEAR(rig.rotationA(), 90, 1e-3);
    // Beyond the end of the mix the weight must stay at full and not overshoot.
    rig.step(0.15f);
    EXPECT_NEAR(rig.rotationA(), 90, 1e-3);

    // What only the old animation keys returns to the setup pose over the mix; what only the new
    // one keys comes in from the setup pose.
    Rig other;
    other.stateData->setMix("moveb", "ninety", 0.3f);
    other.state->setAnimation(0, "moveb", true);
    other.step(0.1f);
    EXPECT_FLOAT_EQ(other.xB(), 15);
    other.state->setAnimation(0, "ninety", true);
    // At half the mix b has gone from 15 halfway back to its setup 5, which is 10, and a has come
    // halfway from 0 to 90.
    other.step(0.15f);
    EXPECT_NEAR(other.xB(), 10, 1e-3);
    EXPECT_NEAR(other.rotationA(), 45, 1e-3);
    other.step(0.15f);
    EXPECT_NEAR(other.xB(), 5, 1e-3);

    // Without a mix the switch is immediate.
    Rig plain;
    plain.state->setAnimation(0, "moveb", true);
    plain.step(0.1f);
    // No mix is set for this pair, so even a 0.01 s step shows the full new pose. The bone that
    // only "moveb" keys has to be put back to its setup x in the same step.
    plain.state->setAnimation(0, "ninety", true);
    plain.step(0.01f);
    EXPECT_FLOAT_EQ(plain.rotationA(), 90);
    EXPECT_FLOAT_EQ(plain.xB(), 5);
}

TEST(AnimationState, HigherTrackOverridesWhereBothKey) {
    Rig rig;
    // Tracks are applied from low to high, so for bone a the 90 of track 1 replaces the 0 of track
    // 0.
    rig.state->setAnimation(0, "zero", true);
    rig.state->setAnimation(1, "ninety", true);
    rig.step(0.1f);
    EXPECT_FLOAT_EQ(rig.rotationA(), 90);
    EXPECT_FLOAT_EQ(rig.xB(), 5); // only track 0 keys b
    rig.state->setAnimation(2, "moveb", true);
    rig.step(0.1f);
    EXPECT_FLOAT_EQ(rig.xB(), 15);
    EXPECT_FLOAT_EQ(rig.rotationA(), 90);
    // Once track 1 is empty, the 0 from track 0 shows through again on the next step instead of
    // the last value of "ninety" staying.
    rig.state->clearTrack(1);
    rig.step(0.1f);
    EXPECT_FLOAT_EQ(rig.rotationA(), 0);
    EXPECT_TRUE(rig.logged("end:ninety"));
    // Track numbers need not be contiguous.
    EXPECT_TRUE(rig.state->setAnimation(40, "tap", false));
}

TEST(AnimationState, ClearingAndReplacingDisposeQueuedEntries) {
    Rig rig;
    rig.state->setAnimation(0, "tap", false);
    rig.state->addAnimation(0, "idle", true, 0);
    rig.step(0.1f);
    rig.log.clear();
    // Replaces the current entry and also throws away what was queued behind it.
    rig.state->setAnimation(0, "zero", true);
    rig.step(0.1f);
    // The queued idle never started: it is only disposed.
    EXPECT_TRUE(rig.logged("dispose:idle"));
    EXPECT_FALSE(rig.logged("start:idle"));
    EXPECT_FALSE(rig.logged("end:idle"));
    rig.state->addAnimation(0, "tap", false, 0);
    // Cleared before clearTracks(), so the comparison below sees only what clearing causes.
    rig.log.clear();
    rig.state->clearTracks();
    rig.step(0.1f);
    // The queued entry goes first and without an end, because it never started. The playing one
    // gets its end before its dispose.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"dispose:tap", "end:zero", "dispose:zero"}));
    EXPECT_EQ(rig.state->getCurrent(0), nullptr);
}

TEST(AnimationState, EntryTimesCanBeReadAndWritten) {
    Rig rig;
    TrackEntry* idle = rig.state->setAnimation(0, "idle", true);
    EXPECT_FLOAT_EQ(idle->getAnimationEnd(), 1.0f);
    // Written before the first step, which then adds its 0.1 s: time 0.7 and, at 10 degrees per
    // second, 7 degrees.
    idle->setTrackTime(0.6f);
    rig.step(0.1f);
    EXPECT_NEAR(idle->getTrackTime(), 0.7f, 1e-6);
    EXPECT_NEAR(rig.rotationA(), 7.0f, 1e-4);
    EXPECT_FALSE(rig.logged("tick(3,mid)")); // the jump skips what lies before it
    // The track time runs on to 1.2 and does not wrap, while the animation time is the position
    // within the loop, 0.2.
    rig.step(0.5f);
    EXPECT_NEAR(idle->getAnimationTime(), 0.2f, 1e-5);
}

TEST(AnimationState, BadNamesAndTracksGiveNullAndALogLine) {
    Rig rig;
    // Created after the Rig, so only lines logged by the calls below are counted.
    LogCapture log;
    EXPECT_EQ(rig.state->setAnimation(0, "nope", true), nullptr);
    EXPECT_EQ(rig.state->addAnimation(0, "nope", true, 0), nullptr);
    EXPECT_EQ(rig.state->setAnimation(-1, "idle", true), nullptr);
    // One above MAX_TRACKS has to be refused just like a negative index, before either is used to
    // reach a track.
    EXPECT_EQ(rig.state->setAnimation(AnimationState::MAX_TRACKS + 1, "idle", true), nullptr);
    EXPECT_FALSE(rig.stateData->setMix("idle", "nope", 0.3f));
    // One line for each of the five refused calls, including the mix with an unknown name.
    EXPECT_EQ(log.lines.size(), 5u);
    EXPECT_NE(log.lines[0].find("nope"), std::string::npos);
    // With nothing set the skeleton stays in its setup pose.
    rig.step(0.5f);
    EXPECT_FLOAT_EQ(rig.rotationA(), 0);
    EXPECT_FLOAT_EQ(rig.xB(), 5);
}

} // namespace
