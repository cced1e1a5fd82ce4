#include "AudioFixtures.h"

#include "stage/core/Clock.h"
#include "stage/media/AudioClip.h"
#include "stage/media/AudioDeviceSink.h"
#include "stage/media/AudioMixer.h"
#include "stage/media/AudioNullSink.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace stage {
namespace {

TEST(AudioClock, HeadlessMixerAdvancesWithTheEngineClock) {
    AudioMixer& mixer = AudioMixer::shared();
    ASSERT_TRUE(mixer.nullSink());
    {
        testing::Harness harness;
        mixer.update(); // hooks the sink to this director
        const std::uint64_t start = mixer.clock();
        harness.step(60);
        // 60 frames of 1/60 s on the simulated clock: one second of samples, give or take rounding.
        EXPECT_NEAR(static_cast<double>(mixer.clock() - start), 48000.0, 2.0);
        harness.step(1);
        EXPECT_NEAR(static_cast<double>(mixer.clock() - start), 48800.0, 2.0);
    }
    // A new director is hooked again on the next use; none in between advances nothing.
    const std::uint64_t between = mixer.clock();
    testing::Harness next;
    next.step(10);
    EXPECT_EQ(mixer.clock(), between);
    AudioMixer::PlayOptions options;
    mixer.play(AudioClip::fromFrames(std::vector<float>(20, 0.0f), 48000), options);
    next.step(30);
    EXPECT_NEAR(static_cast<double>(mixer.clock() - between), 24000.0, 2.0);
}

TEST(AudioClock, DeviceSinkMixesOnItsOwnThread) {
    // SDL's silent driver runs the callback thread at a device's pace without any hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer;
    ASSERT_TRUE(mixer.setSink(std::make_unique<AudioDeviceSink>()));
    AudioMixer::PlayOptions options;
    options.loop = true;
    const AudioMixer::Handle voice =
        mixer.play(AudioClip::fromFrames(std::vector<float>(9600, 0.5f), 48000), options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mixer.clock() < 4800 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(mixer.clock(), 4800u);
    EXPECT_TRUE(mixer.isAlive(voice));
    EXPECT_GT(mixer.level(mixer.masterGroup()).peak, 0.4f);
    // Back to headless: the device is closed and the clock stands still.
    ASSERT_TRUE(mixer.setSink(std::make_unique<AudioNullSink>()));
    const std::uint64_t stopped = mixer.clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(mixer.clock(), stopped);
}

} // namespace
} // namespace stage
