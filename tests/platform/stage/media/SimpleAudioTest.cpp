/*
 * Plays short sound files by path through a player that sits on a mixer, with a null sink advanced
 * by hand so that lengths and levels can be checked in frames. The fixture writes two sounds of a
 * tenth of a second into a temporary folder, one constant and one a sine, and the tests preload,
 * play, stop and unload them. What the player returns is a mixer handle, so the mixer itself tells
 * whether an effect still sounds.
 */
#include "AudioFixtures.h"
#include "TempFolder.h"

#include "stage/io/FileUtils.h"
#include "stage/media/AudioMixer.h"
#include "stage/media/AudioNullSink.h"
#include "stage/media/SimpleAudio.h"

#include <gtest/gtest.h>

namespace stage {
namespace {

class SimpleAudioTest : public ::testing::Test {
protected:
    SimpleAudioTest() {
        auto owned = std::make_unique<AudioNullSink>();
        sink = owned.get();
        mixer.setSink(std::move(owned));
        effect = folder / "FX/interface/FX_turnPageForward.mp3";
        // The nested folder must exist before the effect is written into it.
        std::filesystem::create_directories(folder / "FX/interface");
        test::writeConstant(folder / "flat.wav", 48000, 1, 4800, 0.5f);
        test::writeSine(effect, 44100, 1, 4410, 800.0, 0.5f);
    }

    test::TempFolder folder;
    std::string effect;
    AudioMixer mixer;
    AudioNullSink* sink = nullptr;
    // Declared after the mixer it is built on, so it is destroyed before it.
    SimpleAudio player{mixer};
};

TEST_F(SimpleAudioTest, PlaysAPreloadedEffectOnceWithGainAndPan) {
    ASSERT_TRUE(player.preloadEffect(effect));
    const AudioMixer::Handle voice = player.playEffect(effect);
    ASSERT_NE(voice, AudioMixer::kNoHandle);
    // 4410 frames at 44.1 kHz become 4800 at 48 kHz, the whole effect; the 100 frames after that
    // leave room for it to end.
    sink->advanceFrames(4800);
    EXPECT_NEAR(sink->groupLevel(player.group()).rms, 0.354f, 0.03f);
    sink->advanceFrames(100);
    EXPECT_FALSE(mixer.isAlive(voice));

    const std::string flat = folder / "flat.wav";
    // Pitch 1, pan hard left, gain 0.5: the file's 0.5 comes out as 0.25 on the left and nothing
    // on the right.
    player.playEffect(flat, 1.0f, -1.0f, 0.5f);
    sink->advanceFrames(1000);
    for (size_t i = 0; i < 2000; i += 2) {
        ASSERT_FLOAT_EQ(sink->lastOutput()[i], 0.25f);
        ASSERT_FLOAT_EQ(sink->lastOutput()[i + 1], 0.0f);
    }
}

TEST_F(SimpleAudioTest, PitchChangesTheLength) {
    const std::string flat = folder / "flat.wav";
    const AudioMixer::Handle fast = player.playEffect(flat, 2.0f);
    // At double pitch 4800 frames last 2400, so the voice is alive at 2390 and gone at 2410.
    sink->advanceFrames(2390);
    EXPECT_TRUE(mixer.isAlive(fast));
    sink->advanceFrames(20);
    EXPECT_FALSE(mixer.isAlive(fast));
}

TEST_F(SimpleAudioTest, AssetPathsResolveToTheBookFolder) {
    // The instance is shared by the whole process: it is renewed here to take the new root, and
    // dropped at the end so that later tests don't inherit a temporary folder.
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setDefaultResourceRootPath(folder.path());
    EXPECT_TRUE(player.preloadEffect("file:///android_asset/FX/interface/FX_turnPageForward.mp3"));
    EXPECT_NE(player.playEffect("FX/interface/FX_turnPageForward.mp3"), AudioMixer::kNoHandle);
    FileUtils::destroyInstance();
}

TEST_F(SimpleAudioTest, MissingEffectsPlayNothing) {
    EXPECT_FALSE(player.preloadEffect(folder / "none.mp3"));
    EXPECT_EQ(player.playEffect(folder / "none.mp3"), AudioMixer::kNoHandle);
    // The file exists here; it is the pitch of zero that is refused.
    EXPECT_EQ(player.playEffect(folder / "flat.wav", 0.0f), AudioMixer::kNoHandle);
}

TEST_F(SimpleAudioTest, StopAllAndUnload) {
    const std::string flat = folder / "flat.wav";
    const AudioMixer::Handle a = player.playEffect(flat);
    const AudioMixer::Handle b = player.playEffect(flat);
    player.stopAllEffects();
    EXPECT_FALSE(mixer.isAlive(a));
    EXPECT_FALSE(mixer.isAlive(b));
    // An unloaded effect is read again from its file on the next play.
    player.unloadEffect(flat);
    // The same path now holds 0.25, so samples kept from the first read would show up as 0.5.
    test::writeConstant(flat, 48000, 1, 4800, 0.25f);
    player.playEffect(flat);
    sink->advanceFrames(100);
    EXPECT_FLOAT_EQ(sink->lastOutput()[50], 0.25f);
}

} // namespace
} // namespace stage
