#pragma once
// Output for headless runs: mixes only when told to (by the engine clock or a test) and keeps what it
// mixed last, with the levels of the master and of every group.

#include "stage/media/AudioMixer.h"
#include "stage/media/AudioSink.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace stage {

class AudioNullSink : public AudioSink {
public:
    ~AudioNullSink() override;
    bool start(AudioMixer& mixer) override;
    void stop() override;
    bool isRealtime() const override { return false; }

    // Mixes `frames` frames now; streams are topped up between stretches, so they never run dry.
    void advanceFrames(std::uint64_t frames);
    // Mixes the frames of `seconds` at the mixer's rate; fractions of a frame carry over to the next call.
    void advanceSeconds(double seconds);

    // From now on, at the end of every frame of the running director, mixes the time the engine clock
    // moved on (at most a second at once). Cheap to call often: the mixer calls it from play() and
    // update(), and it hooks again when a new director appears.
    void followEngineClock();

    // Interleaved stereo samples of the last advance.
    const std::vector<float>& lastOutput() const { return output_; }
    // Levels over the last advance.
    AudioLevel masterLevel() const;
    AudioLevel groupLevel(AudioMixer::Handle group) const;

private:
    struct FrameHook;
    void onFrame();

    AudioMixer* mixer_ = nullptr;
    std::weak_ptr<FrameHook> hook_;
    std::int64_t lastMicros_ = 0;
    std::vector<float> output_;
    double carry_ = 0.0;
};

} // namespace stage
