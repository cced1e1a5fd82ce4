/*
 * Reads sound files through libsndfile and hands them out as interleaved stereo floats, whatever
 * their channel count. open() either returns a decoder that owns the file handle or reports why it
 * could not.
 */
#include "stage/media/AudioDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace stage {

std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::string& path, AudioOpenError* error) {
    auto fail = [error](AudioOpenError why) {
        if (error) *error = why;
        return std::unique_ptr<AudioDecoder>();
    };
    std::error_code ec;
    // The overload with an error code does not throw, so an unreadable path counts as not found.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return fail(AudioOpenError::NotFound);

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return fail(AudioOpenError::BadFormat);
    if (info.channels < 1 || info.samplerate < 1) {
        // No decoder owns the handle yet, so it is closed by hand.
        sf_close(file);
        return fail(AudioOpenError::BadFormat);
    }
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder());
    decoder->file_ = file;
    decoder->path_ = path;
    decoder->sampleRate_ = info.samplerate;
    decoder->channels_ = info.channels;
    decoder->frames_ = info.frames;
    if (error) *error = AudioOpenError::None;
    return decoder;
}

AudioDecoder::~AudioDecoder() {
    if (file_) sf_close(file_);
}

// The output needs room for 2 * frames floats. Returns the frames read, 0 at the end or on an
// error.
int AudioDecoder::readStereo(float* out, int frames) {
    if (frames <= 0) return 0;
    if (channels_ == 2) {
        sf_count_t n = sf_readf_float(file_, out, frames);
        return n > 0 ? static_cast<int>(n) : 0;
    }
    scratch_.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels_));
    sf_count_t n = sf_readf_float(file_, scratch_.data(), frames);
    if (n <= 0) return 0;
    const float* in = scratch_.data();
    for (sf_count_t i = 0; i < n; ++i, in += channels_) {
        out[2 * i] = in[0];
        // Mono goes to both sides; with more than two channels the first two are used.
        out[2 * i + 1] = channels_ == 1 ? in[0] : in[1];
    }
    return static_cast<int>(n);
}

bool AudioDecoder::rewind() {
    return sf_seek(file_, 0, SEEK_SET) == 0;
}

} // namespace stage
