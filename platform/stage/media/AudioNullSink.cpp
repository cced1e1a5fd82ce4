#include "stage/media/AudioNullSink.h"

#include "stage/core/Clock.h"
#include "stage/core/Director.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {
// Streams hold far more than this, so topping them up once a stretch keeps them full.
constexpr std::uint64_t kRefillFrames = 4096;
// After a stall the mixer catches up this much at most; the rest of the gap is skipped.
constexpr std::int64_t kMaxCatchUpMicros = 1'000'000;
} // namespace

// Owned by the director's hook: it outlives neither the director's hooks nor the sink.
struct AudioNullSink::FrameHook {
    AudioNullSink* sink = nullptr;
};

AudioNullSink::~AudioNullSink() {
    stop();
}

bool AudioNullSink::start(AudioMixer& mixer) {
    mixer_ = &mixer;
    return true;
}

void AudioNullSink::stop() {
    if (auto hook = hook_.lock()) hook->sink = nullptr;
    hook_.reset();
    mixer_ = nullptr;
}

void AudioNullSink::followEngineClock() {
    if (!mixer_ || !hook_.expired()) return;
    Director* director = Director::existingInstance();
    if (!director) return;
    auto hook = std::make_shared<FrameHook>();
    hook->sink = this;
    hook_ = hook;
    lastMicros_ = Clock::nowMicroseconds();
    director->addFrameEndHook([hook] {
        if (hook->sink) hook->sink->onFrame();
    });
}

void AudioNullSink::onFrame() {
    const std::int64_t now = Clock::nowMicroseconds();
    const std::int64_t elapsed = std::min(now - lastMicros_, kMaxCatchUpMicros);
    lastMicros_ = now;
    if (elapsed > 0) advanceSeconds(static_cast<double>(elapsed) / 1e6);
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
