#pragma once
// Synthesises short tones, noise bursts and seamless loops and writes them as MP3, OGG Vorbis or WAV.

#include <cstdint>
#include <string>

namespace bookgen {

struct SoundParams {
    enum class Kind { Tone, Noise, Music };
    Kind kind = Kind::Tone;
    double seconds = 0.4;
    bool loop = false;      // loops end where they begin, so they repeat without a click
    double frequency = 440; // base pitch of tones and music
    uint32_t seed = 1;      // noise and Ogg stream serial come from it, so output is reproducible
};

class SoundWriter {
public:
    static constexpr int sampleRate = 44100;

    // Format from the extension of `path` (.mp3, .ogg, .wav). False, with `error` set, on failure.
    static bool write(const std::string& path, const SoundParams& sound, std::string& error);
};

} // namespace bookgen
