#pragma once
// Output for headless runs: mixes only when told to (by the engine clock or a test) and keeps what it
// mixed last, with the levels of the master and of every group.

#include "stage/media/AudioMixer.h"
#include "stage/media/AudioSink.h"

#include <cstdint>
#include <vector>

namespace stage {

class AudioNullSink : public AudioSink {
public:
    bool start(AudioMixer& mixer) override;
    void stop() override;
    bool isRealtime() const override { return false; }

    // Mixes `frames` frames now; streams are topped up between stretches, so they never run dry.
    void advanceFrames(std::uint64_t frames);
    // Mixes the frames of `seconds` at the mixer's rate; fractions of a frame carry over to the next call.
    void advanceSeconds(double seconds);

    // Interleaved stereo samples of the last advance.
    const std::vector<float>& lastOutput() const { return output_; }
    // Levels over the last advance.
    AudioLevel masterLevel() const;
    AudioLevel groupLevel(AudioMixer::Handle group) const;

private:
    AudioMixer* mixer_ = nullptr;
    std::vector<float> output_;
    double carry_ = 0.0;
};

} // namespace stage
