#pragma once
// Reads a video file with FFmpeg's libraries: opens the container and probes it from its header
// (bounded in bytes and time, no picture decoded), then decodes the best video stream's pictures,
// converted to RGBA, and the first audio stream's sound as stereo float at a chosen rate.
// One thread uses a decoder at a time; it may be handed from one thread to another.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct AVFrame;

namespace stage {

class VideoDecoder {
public:
    // Pictures larger than this a side are refused.
    static constexpr int kMaxSide = 8192;
    // What opening may read and how long it may take at most.
    static constexpr std::int64_t kProbeBytes = 32 << 20;
    static constexpr double kProbeSeconds = 5.0;

    struct FrameDeleter {
        void operator()(AVFrame* frame) const;
    };
    // A decoded picture, kept until it is converted or dropped.
    struct Picture {
        double time = 0;     // seconds from the video's start
        double duration = 0; // how long it shows
        std::unique_ptr<AVFrame, FrameDeleter> frame;
    };

    // Stereo frames and the time of the first one (seconds from the video's start).
    using AudioCallback = std::function<void(const float* stereo, int frames, double time)>;

    enum class Status { Picture, End, Error };

    // Null with a reason for a file that is missing, is not a video container this player reads,
    // has no video stream or no decoder for it, gives no picture size or one larger than kMaxSide.
    static std::unique_ptr<VideoDecoder> open(const std::string& fullPath, std::string& error);
    // The same over bytes in memory (copied): what fuzzing and tests feed.
    static std::unique_ptr<VideoDecoder> openBytes(const void* data, std::size_t size, std::string& error);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Seconds, from the container (0 when it gives none).
    double duration() const { return _duration; }
    // The picture size from the stream's header.
    int width() const { return _width; }
    int height() const { return _height; }
    bool hasAudio() const { return _audioIndex >= 0; }
    // The video codec's short name ("h264").
    const std::string& codecName() const { return _codecName; }

    // From now on the sound is decoded too, resampled to stereo float at `sampleRate`. False when
    // there is no audio stream or its decoder cannot be set up (the pictures still play).
    bool enableAudio(int sampleRate);

    // Decodes until the next picture is ready, the stream ends, or a read or decode error stops
    // it (error() says what). Sound met on the way goes to `audio`.
    Status next(Picture& picture, const AudioCallback& audio);
    // RGBA rows from the top, width() × height() × 4 bytes; a picture of another size is scaled.
    bool convert(const Picture& picture, std::uint8_t* rgba);
    // Goes back to the key picture at or before `seconds`; decoding resumes from there.
    bool seek(double seconds);

    const std::string& error() const { return _error; }
    // Asked while reading; true makes the read fail at once (to stop a worker).
    void setInterrupt(std::function<bool()> interrupt) { _interrupt = std::move(interrupt); }

private:
    struct Impl;

    VideoDecoder();
    static std::unique_ptr<VideoDecoder> openSource(std::unique_ptr<VideoDecoder> decoder,
                                                    const std::string& name, std::string& error);
    bool fail(const std::string& what, int code);
    bool interrupted();
    void emitAudio(const AudioCallback& audio, AVFrame* frame);
    void drainAudio(const AudioCallback& audio);

    std::unique_ptr<Impl> _impl;
    std::function<bool()> _interrupt;
    std::string _error;
    std::string _codecName;
    double _duration = 0;
    int _width = 0;
    int _height = 0;
    int _videoIndex = -1;
    int _audioIndex = -1;
};

} // namespace stage
