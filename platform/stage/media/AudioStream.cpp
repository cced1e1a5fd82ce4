/*
 * Buffers stereo float frames in a ring, so the reading side can copy them out without taking a
 * lock. Frames come either from a decoder through refill() or from an outside producer through
 * write(), depending on how the stream was created. Both sides share two growing frame counters:
 * written minus read is the fill level, and each one modulo the ring size is a position. Each side
 * stores its counter with release after copying, and the other loads it with acquire.
 */
#include "stage/media/AudioStream.h"

#include <algorithm>
#include <cstring>

namespace stage {

std::shared_ptr<AudioStream> AudioStream::open(const std::string& path, bool loop, AudioOpenError* error) {
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(path, error);
    if (!decoder) return nullptr;
    std::shared_ptr<AudioStream> stream(new AudioStream());
    // The rate must be read before the decoder is moved into the stream.
    stream->sampleRate_ = decoder->sampleRate();
    stream->loop_ = loop;
    stream->decoder_ = std::move(decoder);
    stream->ring_.assign(static_cast<size_t>(kRingFrames) * 2, 0.0f);
    stream->refill();
    return stream;
}

// Leaves decoder_ null, which is how refill(), write() and finish() recognise a fed stream.
std::shared_ptr<AudioStream> AudioStream::createFed(int sampleRate) {
    if (sampleRate <= 0) return nullptr;
    std::shared_ptr<AudioStream> stream(new AudioStream());
    stream->sampleRate_ = sampleRate;
    stream->ring_.assign(static_cast<size_t>(kRingFrames) * 2, 0.0f);
    return stream;
}

void AudioStream::refill() {
    // A fed stream is filled by its producer.
    if (!decoder_) return;
    // Keeps two refills from using the decoder at once; read() does not take this lock, so
    // decoding never blocks it.
    std::lock_guard<std::mutex> lock(decodeMutex_);
    while (!ended_.load(std::memory_order_relaxed)) {
        const std::uint64_t w = written_.load(std::memory_order_relaxed);
        const std::uint64_t r = read_.load(std::memory_order_acquire);
        const std::uint64_t space = kRingFrames - (w - r);
        if (space == 0) return;
        const std::uint64_t at = w % kRingFrames;
        // One decode call stops at the ring's end. With 300 frames free and 100 left before the
        // end, this pass asks for at most 100 and a later one continues at index 0.
        const int want = static_cast<int>(std::min<std::uint64_t>(space, kRingFrames - at));
        const int got = decoder_->readStereo(ring_.data() + at * 2, want);
        if (got > 0) {
            framesSinceRewind_ += got;
            written_.store(w + static_cast<std::uint64_t>(got), std::memory_order_release);
            continue;
        }
        // End of file: start over when looping, unless the file gave nothing since the last start
        // (an empty or broken file would otherwise spin here).
        if (loop_ && framesSinceRewind_ > 0 && decoder_->rewind()) {
            framesSinceRewind_ = 0;
            continue;
        }
        ended_.store(true, std::memory_order_release);
    }
}

int AudioStream::space() const {
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    const std::uint64_t r = read_.load(std::memory_order_acquire);
    return static_cast<int>(kRingFrames - (w - r));
}

int AudioStream::write(const float* stereo, int frames) {
    if (decoder_ || ended_.load(std::memory_order_relaxed) || frames <= 0) return 0;
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    int done = 0;
    while (done < frames) {
        // Asking again each pass also picks up room the reader has freed meanwhile.
        const int room = std::min(space(), frames - done);
        if (room <= 0) break;
        const std::uint64_t at = (w + static_cast<std::uint64_t>(done)) % kRingFrames;
        const int chunk =
            static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(room), kRingFrames - at));
        std::memcpy(ring_.data() + at * 2, stereo + static_cast<size_t>(done) * 2,
                    static_cast<size_t>(chunk) * 2 * sizeof(float));
        done += chunk;
        written_.store(w + static_cast<std::uint64_t>(done), std::memory_order_release);
    }
    // Less than frames when the ring filled up; the caller still holds the rest.
    return done;
}

void AudioStream::finish() {
    if (!decoder_) ended_.store(true, std::memory_order_release);
}

int AudioStream::read(float* out, int frames) {
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    // A negative request counts as zero, and a short result leaves the tail of out untouched.
    const int n =
        static_cast<int>(std::min<std::uint64_t>(w - r, static_cast<std::uint64_t>(std::max(frames, 0))));
    const std::uint64_t at = r % kRingFrames;
    const int first =
        static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n), kRingFrames - at));
    std::memcpy(out, ring_.data() + at * 2, static_cast<size_t>(first) * 2 * sizeof(float));
    if (n > first)
        std::memcpy(out + first * 2, ring_.data(), static_cast<size_t>(n - first) * 2 * sizeof(float));
    // Advancing earlier would let the writer overwrite frames still being copied.
    read_.store(r + static_cast<std::uint64_t>(n), std::memory_order_release);
    return n;
}

bool AudioStream::drained() const {
    // The flag is loaded first, so once it is seen the written count is final.
    return ended_.load(std::memory_order_acquire) &&
           written_.load(std::memory_order_acquire) == read_.load(std::memory_order_relaxed);
}

} // namespace stage
