#pragma once
// The video player's decoding thread: decodes a few pictures ahead of the playing time into a
// bounded queue of RGBA pictures that the main thread takes from, and feeds the sound into a
// stream that the mixer plays. Destroying it stops the thread and frees the decoder at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stage {

class AudioStream;
class VideoDecoder;

class VideoWorker {
public:
    // Pictures decoded ahead; the thread waits while all are full.
    static constexpr int kQueuedPictures = 3;
    // Sound kept aside when the stream's ring is full, at most (more is dropped).
    static constexpr double kMaxPendingSoundSeconds = 30.0;

    struct Status {
        bool ended = false;  // no picture will come any more (the end, or an error)
        bool failed = false; // stopped by an error (see error)
        int pictures = 0;    // pictures handed to the queue so far
        double endTime = 0;  // where the last queued picture stops showing
        std::string error;
    };

    // Starts the thread, which plays from `startAt` seconds. `decoder` is used when given, else the
    // file at `path` is opened on the thread. `sound` (null for none) is fed at its own rate.
    VideoWorker(std::unique_ptr<VideoDecoder> decoder, std::string path, int width, int height,
                double startAt, std::shared_ptr<AudioStream> sound);
    ~VideoWorker();
    VideoWorker(const VideoWorker&) = delete;
    VideoWorker& operator=(const VideoWorker&) = delete;

    // Main thread: the newest picture due at `time` goes to `use` (RGBA rows from the top, its
    // time) if it is one not given before; older ones are dropped. With `wait`, first waits
    // (bounded) until the thread has decoded past `time`, or ended, so that the result does not
    // depend on the thread's speed (the simulated clock). True when a picture was given.
    bool takeDue(double time, bool wait,
                 const std::function<void(const std::uint8_t* rgba, double time)>& use);
    // Nothing left in the queue.
    bool drained() const;
    Status status() const;

private:
    struct Slot {
        double time = 0;
        double end = 0;
        std::vector<std::uint8_t> rgba;
    };

    void run();
    bool ready(double time) const;
    // Queues a picture (waits for a free slot); false when stopped.
    template <class Convert> bool queue(double time, double end, Convert&& convert);
    void onSound(const float* stereo, int frames, double at);
    void pushSound();
    void finish(bool failed, const std::string& error);

    std::unique_ptr<VideoDecoder> _decoder;
    const std::string _path;
    const int _width;
    const int _height;
    const double _startAt;
    std::shared_ptr<AudioStream> _sound;

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Slot> _ready;
    std::vector<Slot> _free;
    int _slots = 0;
    Status _status;
    double _soundThrough = 0; // the sound is in the stream up to here
    bool _soundDone = true;
    bool _soundBlocked = false;   // the stream's ring was full at the last try
    bool _waitingForSlot = false; // the thread cannot go on until a picture is taken
    bool _warnedLate = false;

    // The thread's own: sound waiting for room in the ring.
    std::vector<float> _pending;
    std::size_t _pendingAt = 0;
    std::int64_t _soundFrames = 0; // written to the stream
    bool _soundStarted = false;

    std::atomic<bool> _stop{false};
    std::atomic<double> _playhead{0};
    std::thread _thread;
};

} // namespace stage
