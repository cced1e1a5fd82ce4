/*
 * Decodes a video on its own thread into a small ring of reusable RGBA buffers and feeds its sound
 * to an audio stream. The constructor starts run(), which alternates between decoding, pushing
 * sound and queue(), while takeDue() on the main thread reports the playing time and takes
 * pictures out. Buffers circulate between _free and _ready, guarded by _mutex, and _changed is
 * signalled whenever either side may be able to go on. The pending sound belongs to the decoding
 * thread and is handled without the lock. Destruction raises _stop, wakes the thread and joins it
 * before the members go.
 */
#include "VideoWorker.h"

#include "stage/base/Log.h"
#include "stage/media/AudioStream.h"
#include "stage/media/VideoDecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace stage {

namespace {
// How far past the playing time the sound must be decoded before a simulated frame goes on: the
// frame's mix then never runs dry.
constexpr double kSoundAhead = 0.05;
// A waiting main thread gives up after this, so a stuck decoder cannot hang the book.
constexpr auto kWaitLimit = std::chrono::seconds(5);
// While the queue is full the thread still tops the sound up this often.
constexpr auto kSoundPoll = std::chrono::milliseconds(10);
} // namespace

VideoWorker::VideoWorker(std::unique_ptr<VideoDecoder> decoder, std::string path, int width, int height,
                         double startAt, std::shared_ptr<AudioStream> sound)
    : _decoder(std::move(decoder)), _path(std::move(path)), _width(width), _height(height),
      _startAt(std::max(0.0, startAt)), _sound(std::move(sound)) {
    // Without a stream the sound counts as complete from the start, so ready() depends on the
    // pictures alone.
    _soundDone = !_sound;
    _soundThrough = _startAt;
    _playhead.store(_startAt);
    // The thread starts last because run() reads the members set above.
    _thread = std::thread([this] { run(); });
}

VideoWorker::~VideoWorker() {
    {
        // _stop is raised under the mutex because the waits check it under the same lock;
        // otherwise the thread could test it, miss the notification and then sleep.
        std::lock_guard<std::mutex> lock(_mutex);
        _stop.store(true);
    }
    _changed.notify_all();
    if (_thread.joinable()) _thread.join();
    // run() leaves the stream unfinished when it is stopped early, so it is finished here, after
    // the join, when nothing writes to it any more.
    if (_sound) _sound->finish();
}

void VideoWorker::run() {
    std::string error;
    // Opening happens on this thread, so the constructor does not wait for the file.
    if (!_decoder) _decoder = VideoDecoder::open(_path, error);
    if (!_decoder) {
        finish(true, error);
        return;
    }
    // Gives the decoder a way to notice _stop during its own work; the destructor's join waits
    // until run() returns.
    _decoder->setInterrupt([this] { return _stop.load(); });
    // When the decoder cannot deliver sound, the stream ends at once and _soundDone keeps
    // takeDue() from waiting for samples that will not come.
    if (_sound && !_decoder->enableAudio(_sound->sampleRate())) {
        _sound->finish();
        std::lock_guard<std::mutex> lock(_mutex);
        _soundDone = true;
    }
    // A file that cannot seek plays from its start; the pictures before the start are skipped.
    if (_startAt > 0) _decoder->seek(_startAt);

    const VideoDecoder::AudioCallback sound = [this](const float* stereo, int frames, double at) {
        onSound(stereo, frames, at);
    };
    // The returned function refers to the picture itself, so it must be called before `held` is
    // replaced. queue() does so before it returns.
    auto convertOf = [this](const VideoDecoder::Picture& picture) {
        return [this, &picture](std::uint8_t* rgba) { return _decoder->convert(picture, rgba); };
    };
    // One picture is held back until the next is decoded, because only the successor's time tells
    // whether it is still worth converting. With the playhead at 1.00, a held picture at 0.92 is
    // dropped if the next is at 0.96, but queued if the next is at 1.04.
    VideoDecoder::Picture held;
    bool haveHeld = false;
    while (!_stop.load()) {
        VideoDecoder::Picture next;
        const VideoDecoder::Status status = _decoder->next(next, sound);
        pushSound();
        if (status == VideoDecoder::Status::Picture) {
            // A picture whose successor is already due would never be shown: it is not converted.
            if (haveHeld && next.time > _playhead.load() &&
                !queue(held.time, held.time + held.duration, convertOf(held)))
                break;
            held = std::move(next);
            haveHeld = true;
            continue;
        }
        // The last picture has no successor to make it obsolete, so it is queued whatever the
        // playhead says. It must go in before finish(), since `ended` promises that no more
        // pictures follow.
        if (haveHeld && !queue(held.time, held.time + held.duration, convertOf(held))) break;
        if (_stop.load()) break;
        finish(status == VideoDecoder::Status::Error, _decoder->error());
        break;
    }

    // The sound goes on into the stream until it is all there.
    std::unique_lock<std::mutex> lock(_mutex);
    // pushSound() locks _mutex itself, so the lock is released around the call. The timed wait
    // retries a full ring without spinning.
    while (!_stop.load() && _pendingAt < _pending.size()) {
        lock.unlock();
        pushSound();
        lock.lock();
        if (_pendingAt < _pending.size()) _changed.wait_for(lock, kSoundPoll);
    }
    if (_sound && !_stop.load()) {
        _sound->finish();
        _soundDone = true;
        _changed.notify_all();
    }
}

// Waits for a buffer, converts into it without holding the lock, then publishes it. At most
// kQueuedPictures buffers are created; after that they are recycled, including one that takeDue()
// is still showing.
template <class Convert> bool VideoWorker::queue(double time, double end, Convert&& convert) {
    Slot slot;
    {
        std::unique_lock<std::mutex> lock(_mutex);
        while (!_stop.load() && _free.empty() && _slots >= kQueuedPictures) {
            // Announced so that a waiting takeDue() stops insisting on more sound: the thread
            // cannot decode any until a picture is taken, and both sides would wait for each
            // other.
            _waitingForSlot = true;
            _changed.notify_all();
            lock.unlock();
            pushSound();
            lock.lock();
            _changed.wait_for(lock, kSoundPoll);
        }
        _waitingForSlot = false;
        if (_stop.load()) return false;
        if (!_free.empty()) {
            slot = std::move(_free.back());
            _free.pop_back();
        } else {
            ++_slots;
        }
    }
    slot.rgba.resize(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4);
    const bool converted = convert(slot.rgba.data());
    std::lock_guard<std::mutex> lock(_mutex);
    // A picture that fails to convert is skipped and its buffer returned; true lets decoding
    // continue, as false means stopped.
    if (!converted) {
        _free.push_back(std::move(slot));
        return true;
    }
    slot.time = time;
    slot.end = std::max(time, end);
    _status.endTime = slot.end;
    ++_status.pictures;
    _ready.push_back(std::move(slot));
    _changed.notify_all();
    return true;
}

// Trims a decoded chunk to the part from _startAt on and appends it to _pending, in interleaved
// stereo floats. With a start of 2.0 s, a chunk of 1024 frames at 1.99 s and 48000 Hz loses 480
// frames and keeps 544.
void VideoWorker::onSound(const float* stereo, int frames, double at) {
    if (!_sound || frames <= 0) return;
    const double rate = _sound->sampleRate();
    // Sound from before the start (after a seek) is dropped; a track that starts late gets silence.
    int skip = 0;
    if (at < _startAt) skip = std::min(frames, static_cast<int>(std::lround((_startAt - at) * rate)));
    if (!_soundStarted && skip < frames) {
        _soundStarted = true;
        // Measured on the first kept chunk only. A track beginning 0.5 s late at 48000 Hz gets
        // 24000 silent frames, or 48000 floats; the padding is capped at 10 seconds.
        const double late = at - _startAt;
        if (late * rate >= 1.0)
            _pending.resize(_pending.size() + static_cast<size_t>(std::min(late, 10.0) * rate) * 2, 0.0f);
    }
    // Counted in floats, two per frame, so a cut at the limit still falls between whole frames.
    const size_t room = static_cast<size_t>(kMaxPendingSoundSeconds * rate) * 2;
    const size_t held = _pending.size() - _pendingAt;
    const size_t take = std::min(static_cast<size_t>(frames - skip) * 2, room > held ? room - held : 0);
    _pending.insert(_pending.end(), stereo + static_cast<size_t>(skip) * 2,
                    stereo + static_cast<size_t>(skip) * 2 + take);
}

// Moves as much pending sound into the stream as it accepts, then publishes the progress for
// ready(). Call it without _mutex held, since it takes the lock at the end.
void VideoWorker::pushSound() {
    if (!_sound) return;
    const int waiting = static_cast<int>((_pending.size() - _pendingAt) / 2);
    const int written = waiting > 0 ? _sound->write(_pending.data() + _pendingAt, waiting) : 0;
    _pendingAt += static_cast<size_t>(written) * 2;
    _soundFrames += written;
    // Consumed samples are erased only once they make up more than half of the buffer, so the
    // remaining ones are not shifted on each small write.
    if (_pendingAt == _pending.size()) {
        _pending.clear();
        _pendingAt = 0;
    } else if (_pendingAt > _pending.size() / 2) {
        _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(_pendingAt));
        _pendingAt = 0;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // Position follows from the frames written: a start of 2.0 s plus 24000 frames at 48000 Hz
    // gives 2.5 s.
    _soundThrough = _startAt + static_cast<double>(_soundFrames) / _sound->sampleRate();
    _soundBlocked = written < waiting;
    if (written > 0) _changed.notify_all();
}

void VideoWorker::finish(bool failed, const std::string& error) {
    std::lock_guard<std::mutex> lock(_mutex);
    _status.ended = true;
    _status.failed = failed;
    _status.error = error;
    _changed.notify_all();
}

// Call with _mutex held. A queued picture strictly later than `time` proves that no further due
// picture can arrive; for sound, a full ring or a thread waiting for a slot is accepted, as
// waiting longer would gain nothing.
bool VideoWorker::ready(double time) const {
    const bool pictures = _status.ended || (!_ready.empty() && _ready.back().time > time);
    const bool sound = _soundDone || _soundBlocked || _waitingForSlot || _soundThrough >= time + kSoundAhead;
    return pictures && sound;
}

bool VideoWorker::takeDue(double time, bool wait,
                          const std::function<void(const std::uint8_t* rgba, double time)>& use) {
    std::unique_lock<std::mutex> lock(_mutex);
    // Published before any waiting, so the thread can already skip pictures that this time makes
    // obsolete.
    _playhead.store(time);
    _changed.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
        // Every due picture but the newest goes back, so the thread always has room to go on.
        while (_ready.size() >= 2 && _ready[1].time <= time) {
            _free.push_back(std::move(_ready.front()));
            _ready.pop_front();
            _changed.notify_all();
        }
        // After one time-out the decoder is not waited for again.
        if (!wait || _warnedLate || ready(time)) break;
        if (_changed.wait_until(lock, deadline) == std::cv_status::timeout && !ready(time)) {
            if (!_warnedLate)
                log("VideoPlayer: the decoder of \"%s\" is late at %.3f s", _path.c_str(), time);
            _warnedLate = true;
            break;
        }
    }
    if (_ready.empty() || _ready.front().time > time) return false;
    Slot slot = std::move(_ready.front());
    _ready.pop_front();
    // While `use` runs, the buffer is in neither list, so the thread cannot overwrite it and may
    // fill the others meanwhile.
    lock.unlock();
    if (use) use(slot.rgba.data(), slot.time);
    lock.lock();
    _free.push_back(std::move(slot));
    _changed.notify_all();
    return true;
}

bool VideoWorker::drained() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _ready.empty();
}

VideoWorker::Status VideoWorker::status() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _status;
}

} // namespace stage
