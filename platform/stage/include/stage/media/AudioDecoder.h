#pragma once
// Reads a sound file (WAV, OGG Vorbis or MP3, through libsndfile) as interleaved stereo float frames.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace stage {

enum class AudioOpenError { None, NotFound, BadFormat };

class AudioDecoder {
public:
    // Null when the file is missing or not a sound libsndfile can read; `error` says which.
    static std::unique_ptr<AudioDecoder> open(const std::string& path, AudioOpenError* error = nullptr);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    int sampleRate() const { return sampleRate_; }
    int sourceChannels() const { return channels_; }
    // Length as the file's header gives it.
    std::int64_t frames() const { return frames_; }
    const std::string& path() const { return path_; }

    // Up to `frames` frames into `out` (two floats a frame: mono is doubled, channels past two dropped).
    // Returns the frames read; 0 at the end of the file or on a read error.
    int readStereo(float* out, int frames);
    // Back to the first frame; false when the file cannot seek.
    bool rewind();

private:
    AudioDecoder() = default;

    sf_private_tag* file_ = nullptr;
    std::string path_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::int64_t frames_ = 0;
    std::vector<float> scratch_;
};

} // namespace stage
