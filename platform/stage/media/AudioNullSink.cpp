#include "stage/media/AudioNullSink.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {
// Streams hold far more than this, so topping them up once a stretch keeps them full.
constexpr std::uint64_t kRefillFrames = 4096;
} // namespace

bool AudioNullSink::start(AudioMixer& mixer) {
    mixer_ = &mixer;
    return true;
}

void AudioNullSink::stop() {
    mixer_ = nullptr;
}

void AudioNullSink::advanceFrames(std::uint64_t frames) {
    output_.assign(static_cast<size_t>(frames) * AudioMixer::kChannels, 0.0f);
    if (!mixer_) return;
    mixer_->resetLevels();
    for (std::uint64_t done = 0; done < frames;) {
        const std::uint64_t n = std::min(kRefillFrames, frames - done);
        mixer_->refillStreams();
        mixer_->mix(output_.data() + done * AudioMixer::kChannels, static_cast<int>(n));
        done += n;
    }
}

void AudioNullSink::advanceSeconds(double seconds) {
    if (!mixer_ || !(seconds > 0.0)) {
        advanceFrames(0);
        return;
    }
    const double exact = seconds * mixer_->sampleRate() + carry_;
    const double whole = std::floor(exact);
    carry_ = exact - whole;
    advanceFrames(static_cast<std::uint64_t>(whole));
}

AudioLevel AudioNullSink::masterLevel() const {
    return mixer_ ? mixer_->level(mixer_->masterGroup()) : AudioLevel{};
}

AudioLevel AudioNullSink::groupLevel(AudioMixer::Handle group) const {
    return mixer_ ? mixer_->level(group) : AudioLevel{};
}

} // namespace stage
