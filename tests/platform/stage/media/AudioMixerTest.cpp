/*
 * Drives a mixer through a null sink that produces output when a test advances it, so timing is
 * counted in exact frames and samples are compared by value. A test starts voices, changes them or
 * their groups, advances the sink, then reads the interleaved stereo output, where frame i has its
 * left sample at 2 * i and its right one after it. Most clips hold one constant value, which makes
 * a sample the plain product of the volumes, fades and pan on its way, summed over the voices.
 * Handles must go on being refused once their voice or group is gone.
 */
#include "AudioFixtures.h"
#include "TempFolder.h"

#include "stage/media/AudioClip.h"
#include "stage/media/AudioMixer.h"
#include "stage/media/AudioNullSink.h"
#include "stage/media/AudioStream.h"

#include <gtest/gtest.h>

namespace stage {
namespace {

using Handle = AudioMixer::Handle;

class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixerTest() {
        // The mixer takes ownership of the sink; the raw pointer kept here is usable as long as
        // the mixer holds on to it.
        auto owned = std::make_unique<AudioNullSink>();
        sink = owned.get();
        mixer.setSink(std::move(owned));
    }

    static std::shared_ptr<const AudioClip> constant(float value, int frames, int rate = 48000) {
        // Two samples per frame: 100 frames become 200 equal values, the same left and right.
        return AudioClip::fromFrames(std::vector<float>(static_cast<size_t>(frames) * 2, value), rate);
    }

    Handle play(std::shared_ptr<const AudioClip> clip, Handle group = AudioMixer::kNoHandle,
                float volume = 1.0f, bool loop = false) {
        AudioMixer::PlayOptions options;
        options.group = group;
        options.volume = volume;
        options.loop = loop;
        return mixer.play(std::move(clip), options);
    }

    const std::vector<float>& advance(std::uint64_t frames) {
        // The output read back covers this whole advance, however long, and the next advance
        // replaces it.
        sink->advanceFrames(frames);
        return sink->lastOutput();
    }

    AudioMixer mixer;
    AudioNullSink* sink = nullptr;
};

TEST_F(AudioMixerTest, VolumeAndPanScaleTheOutput) {
    // 0.5 in the clip times volume 0.5 gives 0.25 on both sides with the default pan. For a
    // constant signal rms and peak are that same value.
    const Handle voice = play(constant(0.5f, 48000), AudioMixer::kNoHandle, 0.5f, true);
    ASSERT_NE(voice, AudioMixer::kNoHandle);
    const auto& out = advance(512);
    for (float s : out)
        ASSERT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(sink->masterLevel().rms, 0.25f);
    EXPECT_FLOAT_EQ(sink->masterLevel().peak, 0.25f);

    // A new volume ramps in over one stretch, then holds.
    ASSERT_TRUE(mixer.setVolume(voice, 1.0f));
    advance(1024);
    // Sample 1024 is frame 512, so the first half of the stretch, where the ramp runs, is left
    // unchecked.
    for (size_t i = 1024; i < 2048; ++i)
        ASSERT_FLOAT_EQ(sink->lastOutput()[i], 0.5f);

    AudioMixer::PlayOptions right;
    right.pan = 1.0f;
    // The looping voice has to go first, or its 0.5 would add to both channels of the panned one.
    mixer.stop(voice);
    mixer.play(constant(0.5f, 4800), right);
    const auto& panned = advance(256);
    for (size_t i = 0; i < panned.size(); i += 2) {
        ASSERT_FLOAT_EQ(panned[i], 0.0f);
        ASSERT_FLOAT_EQ(panned[i + 1], 0.5f);
    }
}

TEST_F(AudioMixerTest, ClockCountsTheFramesMixed) {
    const std::uint64_t start = mixer.clock();
    advance(1234);
    EXPECT_EQ(mixer.clock(), start + 1234);
    // Each step is 800 frames at 48 kHz. Sixty of them must give exactly 48000, so a step that
    // comes out a hair under 800 in floating point may not lose a frame.
    for (int i = 0; i < 60; ++i)
        sink->advanceSeconds(1.0 / 60.0);
    EXPECT_EQ(mixer.clock(), start + 1234 + 48000);
}

TEST_F(AudioMixerTest, ResamplesToTheOutputRate) {
    // One second of 1 kHz at 24 kHz lasts one second at 48 kHz and keeps its pitch.
    std::vector<float> tone = test::sine(24000, 2, 24000, 1000.0, 0.5f);
    const Handle voice = play(AudioClip::fromFrames(tone, 24000));
    // 24000 source frames stretch to 48000 output frames: 47990 stops ten short of the end, and
    // the next 20 pass it.
    advance(47990);
    EXPECT_TRUE(mixer.isAlive(voice));
    EXPECT_NEAR(test::crossings(sink->lastOutput()), 1000, 2);
    // A sine of amplitude 0.5 has an rms of 0.5 / √2, about 0.354.
    EXPECT_NEAR(test::rms(sink->lastOutput()), 0.354f, 0.01f);
    advance(20);
    EXPECT_FALSE(mixer.isAlive(voice));
}

TEST_F(AudioMixerTest, EndedAndStoppedVoicesRefuseEveryCall) {
    const Handle ended = play(constant(1.0f, 100));
    const Handle stopped = play(constant(1.0f, 48000));
    // 200 frames outlast the 100-frame clip, so one voice ends by itself while the other is still
    // there to be stopped by hand.
    advance(200);
    ASSERT_TRUE(mixer.stop(stopped));
    mixer.update();
    // New voices take the freed slots; the old handles stay refused.
    const Handle fresh1 = play(constant(1.0f, 48000));
    const Handle fresh2 = play(constant(1.0f, 48000));
    for (Handle stale : {ended, stopped}) {
        float volume = -1.0f;
        bool paused = false;
        EXPECT_FALSE(mixer.isAlive(stale));
        EXPECT_FALSE(mixer.setVolume(stale, 0.0f));
        EXPECT_FALSE(mixer.getVolume(stale, volume));
        EXPECT_FALSE(mixer.setPaused(stale, true));
        EXPECT_FALSE(mixer.getPaused(stale, paused));
        EXPECT_FALSE(mixer.stop(stale));
        EXPECT_FALSE(mixer.addFadePoint(stale, 0, 0.0f));
        EXPECT_FALSE(mixer.setDelay(stale, 0, 1, true));
        EXPECT_EQ(mixer.groupOf(stale), AudioMixer::kNoHandle);
    }
    EXPECT_NE(fresh1, ended);
    EXPECT_NE(fresh2, stopped);
    EXPECT_EQ(mixer.voiceCount(), 2u);
    advance(64);
    // Two voices at 1.0 add up to 2.0 without being clamped. It also shows that the volume and
    // pause calls on the old handles did not reach the new voices.
    EXPECT_FLOAT_EQ(sink->lastOutput()[10], 2.0f);
}

TEST_F(AudioMixerTest, LoopingStreamIsSeamlessAcrossBuffers) {
    test::TempFolder folder;
    const std::string path = folder / "ramp.wav";
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 1000.0f;
    ASSERT_TRUE(test::writeSound(path, 48000, 1, ramp));
    const Handle voice = mixer.play(AudioStream::open(path, true), {});
    ASSERT_NE(voice, AudioMixer::kNoHandle);
    // Many odd-sized buffers, wrapping the stream's ring several times.
    std::uint64_t frame = 0;
    // 300 buffers of 441 frames are 132300 frames, or 132.3 rounds of the 1000-frame ramp. As 441
    // does not divide 1000, the wrap falls at changing places in a buffer, and one dropped or
    // repeated frame would shift each later value.
    for (int buffer = 0; buffer < 300; ++buffer) {
        const auto& out = advance(441);
        for (size_t i = 0; i < 441; ++i, ++frame)
            ASSERT_FLOAT_EQ(out[i * 2], static_cast<float>(frame % 1000) / 1000.0f) << "frame " << frame;
    }
    EXPECT_TRUE(mixer.isAlive(voice));
}

TEST_F(AudioMixerTest, StreamWithoutLoopEnds) {
    test::TempFolder folder;
    const std::string path = folder / "short.ogg";
    ASSERT_TRUE(test::writeSine(path, 48000, 2, 4800, 500.0, 0.5f));
    const Handle voice = mixer.play(AudioStream::open(path, false), {});
    ASSERT_NE(voice, AudioMixer::kNoHandle);
    // 4000 frames lie inside the 4800-frame file and 8000 more run well past its end, with no
    // update() needed for the voice to be gone.
    advance(4000);
    EXPECT_TRUE(mixer.isAlive(voice));
    advance(8000);
    EXPECT_FALSE(mixer.isAlive(voice));
    EXPECT_FLOAT_EQ(test::rms(sink->lastOutput(), 2000), 0.0f);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST_F(AudioMixerTest, GroupPauseAndVolumeCompose) {
    const Handle outer = mixer.createGroup();
    const Handle inner = mixer.createGroup(outer);
    mixer.setVolume(outer, 0.5f);
    mixer.setVolume(inner, 0.5f);
    const Handle first = play(constant(1.0f, 48000), inner, 0.5f, true);
    advance(512);
    // Voice, inner and outer volume multiply: 0.5 × 0.5 × 0.5 = 0.125. A group's level includes
    // its own volume but not its parent's, hence 0.25 for inner.
    EXPECT_FLOAT_EQ(sink->lastOutput()[100], 0.125f);
    EXPECT_FLOAT_EQ(sink->groupLevel(inner).rms, 0.25f);
    EXPECT_FLOAT_EQ(sink->groupLevel(outer).rms, 0.125f);

    // A paused group silences its voices, also ones started into it later, and holds them.
    mixer.setPaused(outer, true);
    // Only 300 frames long, so it would be over within the 2048 paused frames if the pause did not
    // hold its position.
    const Handle later = play(constant(1.0f, 300), inner, 0.5f);
    advance(2048);
    EXPECT_FLOAT_EQ(sink->masterLevel().peak, 0.0f);
    EXPECT_FLOAT_EQ(sink->groupLevel(inner).peak, 0.0f);
    EXPECT_TRUE(mixer.isAlive(later));

    mixer.setPaused(outer, false);
    advance(1024);
    // At frame 100 both voices give 0.125 each; by frame 600 the 300-frame one has run out.
    EXPECT_FLOAT_EQ(sink->lastOutput()[2 * 100], 0.25f); // both, `later` from its first frame
    EXPECT_FLOAT_EQ(sink->lastOutput()[2 * 600], 0.125f);
    EXPECT_TRUE(mixer.isAlive(first));
    EXPECT_FALSE(mixer.isAlive(later));
}

TEST_F(AudioMixerTest, FadePointsRampLinearlyOnTheClock) {
    const Handle voice = play(constant(1.0f, 48000), AudioMixer::kNoHandle, 1.0f, true);
    const std::uint64_t c = mixer.clock();
    ASSERT_TRUE(mixer.addFadePoint(voice, c, 0.0f));
    ASSERT_TRUE(mixer.addFadePoint(voice, c + 1000, 1.0f));
    const auto& out = advance(1500);
    // The first frame after c is already one step up: frame 0 gives 0.001 and frame 999 reaches
    // 1.0.
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_NEAR(out[i * 2], (i + 1) / 1000.0f, 1e-5f) << i;
    for (size_t i = 1000; i < 1500; ++i)
        ASSERT_FLOAT_EQ(out[i * 2], 1.0f);
    // Points that no longer shape the curve go; the held value stays.
    mixer.update();
    advance(10);
    EXPECT_FLOAT_EQ(sink->lastOutput()[0], 1.0f);
}

TEST_F(AudioMixerTest, RampTurnsTheCurveRoundWhereItIs) {
    const Handle voice = play(constant(1.0f, 48000), AudioMixer::kNoHandle, 1.0f, true);
    const std::uint64_t c = mixer.clock();
    mixer.addFadePoint(voice, c, 0.0f);
    mixer.addFadePoint(voice, c + 1000, 1.0f);
    advance(400);
    // Half-way up it turns down: from 0.4 to silence over 600 frames, the later point gone.
    ASSERT_TRUE(mixer.rampTo(voice, c + 1000, 0.0f));
    const auto& out = advance(800);
    // The new ramp starts from the value reached, not from a stored point: frame 299 is half way,
    // at 0.2.
    for (size_t i = 0; i < 600; ++i)
        ASSERT_NEAR(out[i * 2], 0.4f * (1.0f - (i + 1) / 600.0f), 1e-5f) << i;
    EXPECT_FLOAT_EQ(out[700 * 2], 0.0f);
    EXPECT_FALSE(mixer.rampTo(AudioMixer::kNoHandle, c, 1.0f));
}

TEST_F(AudioMixerTest, DelayWindowsPlaybackAndStopsAtItsEnd) {
    const Handle stopping = play(constant(1.0f, 48000));
    const std::uint64_t c = mixer.clock();
    // The start is inside the window and the end is outside it, so frames 100 to 299 sound, 200 in
    // all.
    ASSERT_TRUE(mixer.setDelay(stopping, c + 100, c + 300, true));
    const auto& out = advance(600);
    for (size_t i = 0; i < 600; ++i)
        ASSERT_FLOAT_EQ(out[i * 2], i >= 100 && i < 300 ? 1.0f : 0.0f) << i;
    EXPECT_FALSE(mixer.isAlive(stopping));

    // Without the stop the voice waits, and goes on from where it was when the window opens again.
    const Handle waiting = play(constant(1.0f, 1000));
    // A start of 0 is already past, so the window is open now and lets 200 of the 1000 frames
    // through.
    ASSERT_TRUE(mixer.setDelay(waiting, 0, mixer.clock() + 200, false));
    advance(5000);
    EXPECT_TRUE(mixer.isAlive(waiting));
    // Zero for both ends lifts the window. The 800 frames left then play, the last of them at
    // index 799.
    mixer.setDelay(waiting, 0, 0, false);
    advance(1000);
    EXPECT_FLOAT_EQ(sink->lastOutput()[2 * 799], 1.0f);
    EXPECT_FLOAT_EQ(sink->lastOutput()[2 * 800], 0.0f);
    EXPECT_FALSE(mixer.isAlive(waiting));
}

TEST_F(AudioMixerTest, GroupFadeAndDelayStopItsVoices) {
    const Handle group = mixer.createGroup();
    const Handle a = play(constant(1.0f, 48000), group, 1.0f, true);
    const Handle b = play(constant(1.0f, 48000), group, 1.0f, true);
    const std::uint64_t c = mixer.clock();
    mixer.addFadePoint(group, c, 1.0f);
    mixer.addFadePoint(group, c + 400, 0.0f);
    // The stop falls on the clock value where the fade reaches zero, so the voices are silent when
    // they are cut. They end, but the group itself lives on.
    mixer.setDelay(group, 0, c + 400, true);
    const auto& out = advance(600);
    EXPECT_NEAR(out[2 * 199], 1.0f, 1e-3f); // two voices at half way down
    EXPECT_FLOAT_EQ(out[2 * 450], 0.0f);
    EXPECT_FALSE(mixer.isAlive(a));
    EXPECT_FALSE(mixer.isAlive(b));
    EXPECT_TRUE(mixer.isAlive(group));
    EXPECT_TRUE(mixer.voicesIn(group).empty());
}

TEST_F(AudioMixerTest, GroupsListTheirVoicesAndGoWithThem) {
    const Handle g1 = mixer.createGroup();
    const Handle g2 = mixer.createGroup(g1);
    const Handle a = play(constant(1.0f, 48000), g1);
    const Handle b = play(constant(1.0f, 48000), g2);
    const Handle c = play(constant(1.0f, 48000), g1);
    // Just the direct voices are listed: b sits in the nested group and does not show up here.
    EXPECT_EQ(mixer.voicesIn(g1), (std::vector<Handle>{a, c}));
    ASSERT_TRUE(mixer.setGroup(a, g2));
    EXPECT_EQ(mixer.groupOf(a), g2);
    // a comes first although it joined g2 after b, so the list is not in order of joining.
    EXPECT_EQ(mixer.voicesIn(g2), (std::vector<Handle>{a, b}));

    EXPECT_FALSE(mixer.destroyGroup(mixer.masterGroup()));
    // Destroying a group takes its nested groups and all their voices along, including a, which
    // was moved down into g2.
    ASSERT_TRUE(mixer.destroyGroup(g1));
    for (Handle h : {g1, g2, a, b, c})
        EXPECT_FALSE(mixer.isAlive(h));
    // A dead group is refused; the voice does not fall back to the master group.
    EXPECT_EQ(mixer.play(constant(1.0f, 10), {g2}), AudioMixer::kNoHandle);
    EXPECT_EQ(mixer.createGroup(g1), AudioMixer::kNoHandle);
}

TEST_F(AudioMixerTest, RefusesBadSources) {
    AudioMixer::PlayOptions options;
    EXPECT_EQ(mixer.play(std::shared_ptr<const AudioClip>(), options), AudioMixer::kNoHandle);
    EXPECT_EQ(mixer.play(std::shared_ptr<AudioStream>(), options), AudioMixer::kNoHandle);
    options.pitch = 0.0f;
    EXPECT_EQ(mixer.play(constant(1.0f, 10), options), AudioMixer::kNoHandle);
    // So fast that the mixing would spin on skipped frames (a looping one for ever).
    options.pitch = 1e30f;
    options.loop = true;
    EXPECT_EQ(mixer.play(constant(1.0f, 10), options), AudioMixer::kNoHandle);
    // The clip's rate counts too: 48000 × 40 at pitch 2 would step 80 source frames for each
    // output frame at 48 kHz.
    options.pitch = 2.0f;
    EXPECT_EQ(mixer.play(constant(1.0f, 10, 48000 * 40), options), AudioMixer::kNoHandle);
    // Loop and pitch go back to plain values so that the NaN volume alone can cause the refusal.
    options.loop = false;
    options.pitch = 1.0f;
    options.volume = std::nanf("");
    EXPECT_EQ(mixer.play(constant(1.0f, 10), options), AudioMixer::kNoHandle);
    // An empty clip plays nothing and ends at once.
    const Handle empty = mixer.play(constant(1.0f, 0), {});
    advance(10);
    EXPECT_FALSE(mixer.isAlive(empty));
}

} // namespace
} // namespace stage
