#pragma once
// A sound played from its file: the update side or a worker decodes ahead into a ring that the mixing
// thread drains, so the mixing thread never reads files or allocates. A fed stream has no file: its
// producer (a video's decoder) writes the frames in itself.

#include "stage/media/AudioDecoder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stage {

class AudioStream {
public:
    static constexpr int kRingFrames = 32768;

    // Opens the file and decodes the first ring's worth; null when the file is missing or unreadable.
    static std::shared_ptr<AudioStream> open(const std::string& path, bool loop,
                                             AudioOpenError* error = nullptr);

    // A stream whose frames come from write(); it ends once finish() was called and it drained.
    static std::shared_ptr<AudioStream> createFed(int sampleRate);

    int sampleRate() const { return sampleRate_; }
    bool loops() const { return loop_; }

    // Producer side (any thread but the mixing one): decodes until the ring is full or the file ends,
    // starting over at the end when looping.
    void refill();
    // Producer side of a fed stream (one thread): copies up to `frames` stereo frames into the ring,
    // returns how many fitted.
    int write(const float* stereo, int frames);
    // No more frames will be written.
    void finish();
    // Frames the ring can take now.
    int space() const;

    // Consumer side (the mixing thread): copies up to `frames` stereo frames, returns how many.
    int read(float* out, int frames);
    // The file has ended without looping and every decoded frame has been read.
    bool drained() const;

private:
    AudioStream() = default;

    std::mutex decodeMutex_;
    std::unique_ptr<AudioDecoder> decoder_;
    std::vector<float> ring_;
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<bool> ended_{false};
    std::int64_t framesSinceRewind_ = 0;
    int sampleRate_ = 0;
    bool loop_ = false;
};

} // namespace stage
