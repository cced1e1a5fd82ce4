#pragma once
// Test helpers for audio: small sound files written with libsndfile, and signal measurements.

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace stage::test {

// Writes interleaved samples; the format follows the extension (.wav float, .ogg Vorbis, .mp3).
inline bool writeSound(const std::string& path, int rate, int channels, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    const std::string ext = path.substr(path.rfind('.') + 1);
    if (ext == "ogg")
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else if (ext == "mp3")
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    else
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

// Every sample of every channel at `value`: levels read back exactly.
inline bool writeConstant(const std::string& path, int rate, int channels, int frames, float value) {
    return writeSound(path, rate, channels,
                      std::vector<float>(static_cast<size_t>(frames) * channels, value));
}

inline std::vector<float> sine(int rate, int channels, int frames, double hertz, float amplitude) {
    std::vector<float> samples(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i) * channels + c] =
                amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * i / rate));
    return samples;
}

inline bool writeSine(const std::string& path, int rate, int channels, int frames, double hertz,
                      float amplitude) {
    return writeSound(path, rate, channels, sine(rate, channels, frames, hertz, amplitude));
}

// Root mean square of interleaved stereo samples in [first, last) frames.
inline float rms(const std::vector<float>& stereo, size_t first = 0, size_t last = SIZE_MAX) {
    last = std::min(last, stereo.size() / 2);
    if (last <= first) return 0.0f;
    double sum = 0.0;
    for (size_t i = first * 2; i < last * 2; ++i)
        sum += static_cast<double>(stereo[i]) * stereo[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>((last - first) * 2)));
}

// Upward zero crossings of the left channel.
inline int crossings(const std::vector<float>& stereo) {
    int count = 0;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0.0f && stereo[i] >= 0.0f) ++count;
    return count;
}

} // namespace stage::test
