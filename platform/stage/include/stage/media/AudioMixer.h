#pragma once
// The engine's software mixer: voices playing clips or streams in a tree of groups, mixed to stereo float.
//
// Every operation but mix() belongs to the main (update) side and takes a short lock; mix() runs on the
// sink's thread, never allocates and never touches files. Voices and groups are named by handles that
// carry a generation, so a handle of a voice that ended or was stopped is refused, never reused.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace stage {

class AudioClip;
class AudioStream;
class AudioSink;
class AudioNullSink;

struct AudioLevel {
    float peak = 0.0f; // largest absolute sample
    float rms = 0.0f;  // root mean square over both channels
};

class AudioMixer {
public:
    using Handle = std::uint64_t;
    static constexpr Handle kNoHandle = 0;
    static constexpr int kChannels = 2;
    static constexpr int kDefaultSampleRate = 48000;
    // Longest stretch mixed in one go; fade points and delays also cut stretches.
    static constexpr int kMaxBlockFrames = 512;
    // Source frames read per output frame at most (file rate / output rate * pitch); a faster playback
    // is refused, since each frame skipped costs a step of the mixing.
    static constexpr double kMaxSpeed = 64.0;

    struct PlayOptions {
        Handle group = kNoHandle; // none: the master group
        float volume = 1.0f;
        float pitch = 1.0f; // playback speed factor, > 0 (see kMaxSpeed)
        float pan = 0.0f;   // -1 left .. 1 right
        bool loop = false;  // clips only: a stream loops as it was opened
        bool paused = false;
    };

    explicit AudioMixer(int sampleRate = kDefaultSampleRate);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The engine's one mixer at the default rate; it starts with a null sink.
    static AudioMixer& shared();

    int sampleRate() const { return sampleRate_; }
    // Frames mixed so far: the clock of fade points and delays.
    std::uint64_t clock() const { return clock_.load(std::memory_order_acquire); }

    // Output. The mixer owns its sink; a sink that fails to start leaves the previous one in place.
    bool setSink(std::unique_ptr<AudioSink> sink);
    AudioSink* sink() const { return sink_.get(); }
    // The current sink when it is the null sink, else null.
    AudioNullSink* nullSink() const;

    // Groups. The master group always exists; a group's volume and pause apply to everything below it.
    Handle masterGroup() const;
    Handle createGroup(Handle parent = kNoHandle);
    // Stops every voice below the group and removes it with its sub-groups (not the master group).
    bool destroyGroup(Handle group);

    // Voices; kNoHandle when the source is null or the group unknown.
    Handle play(std::shared_ptr<const AudioClip> clip, const PlayOptions& options);
    Handle play(std::shared_ptr<AudioStream> stream, const PlayOptions& options);
    bool setGroup(Handle voice, Handle group);
    Handle groupOf(Handle voice) const;
    // Voices playing or paused directly in the group, oldest first.
    std::vector<Handle> voicesIn(Handle group) const;
    std::size_t voiceCount() const;

    // For voices and groups alike. All return false for a stale or unknown handle and change nothing.
    bool isAlive(Handle handle) const;
    // A voice ends; a group stops every voice below it and stays.
    bool stop(Handle handle);
    bool setVolume(Handle handle, float volume);
    bool getVolume(Handle handle, float& volume) const;
    bool setPaused(Handle handle, bool paused);
    bool getPaused(Handle handle, bool& paused) const;
    // A point of the fade curve on the clock; volume ramps linearly between points, is unity before the
    // first and holds the last one after it. It multiplies the plain volume.
    bool addFadePoint(Handle handle, std::uint64_t clock, float volume);
    // Turns the fade curve round where it is now: the points after now go, and it ramps linearly from
    // its present value to `volume` at `clock`. A cross-fade changed half-way does not jump.
    bool rampTo(Handle handle, std::uint64_t clock, float volume);
    // Heard only from `start` (0: at once) until `end` (0: no end); at the end voices below stop when
    // `stopAtEnd`, otherwise they fall silent and wait.
    bool setDelay(Handle handle, std::uint64_t start, std::uint64_t end, bool stopAtEnd);

    // Main side, once a frame: frees voices that ended and old fade points.
    void update();
    // Decodes ahead for every playing stream (any thread but the mixing one).
    void refillStreams();
    // Mixes `frames` stereo frames into `out` and advances the clock (the sink's thread).
    void mix(float* out, int frames);

    // Output levels since the last reset: a group's is what it hands to its parent.
    AudioLevel level(Handle group) const;
    void resetLevels();

private:
    struct State;

    Handle playVoice(std::shared_ptr<const AudioClip> clip, std::shared_ptr<AudioStream> stream,
                     int sourceRate, const PlayOptions& options);

    const int sampleRate_;
    std::atomic<std::uint64_t> clock_{0};
    mutable std::mutex mutex_;
    std::mutex refillMutex_;
    std::unique_ptr<State> state_;
    std::unique_ptr<AudioSink> sink_;
};

} // namespace stage
