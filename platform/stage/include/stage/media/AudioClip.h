#pragma once
// A sound decoded whole into memory: interleaved stereo float frames at the file's own rate.

#include "stage/media/AudioDecoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace stage {

class AudioClip {
public:
    // Null when the file is missing or unreadable; `error` says which.
    static std::shared_ptr<const AudioClip> load(const std::string& path, AudioOpenError* error = nullptr);
    // A clip of frames made in memory (two floats a frame).
    static std::shared_ptr<const AudioClip> fromFrames(std::vector<float> stereo, int sampleRate);

    int sampleRate() const { return sampleRate_; }
    std::int64_t frames() const { return static_cast<std::int64_t>(samples_.size() / 2); }
    const float* data() const { return samples_.data(); }

private:
    AudioClip() = default;

    std::vector<float> samples_;
    int sampleRate_ = 0;
};

} // namespace stage
