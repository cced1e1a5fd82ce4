/*
 * Turns a sound description into samples and encodes them through libsndfile as stereo. The path's
 * extension selects the format first, so an unknown one fails before any file is opened. A mono
 * signal is then computed in memory, doubled into two channels and written in one call. Ogg files
 * take a further pass after closing, which replaces the stream serial number and recomputes the
 * page checksums.
 */
#include "SoundWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace bookgen {

namespace {

constexpr double pi = 3.14159265358979323846;

// xorshift32: tiny and the same on every machine.
struct Noise {
    // Must start non-zero: shifts and XORs of zero give zero, so the sequence would never leave
    // it.
    uint32_t state;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

std::vector<float> synthesise(const SoundParams& sound) {
    // At least one sample, so len is never zero and the divisions by it stay defined; 0.5 s gives
    // 22050 samples.
    const size_t n = std::max<size_t>(1, static_cast<size_t>(sound.seconds * SoundWriter::sampleRate));
    std::vector<float> out(n, 0.0f);
    const double len = static_cast<double>(n) / SoundWriter::sampleRate;
    // Loops use whole cycles over their length, so the last sample leads back into the first.
    auto loopFrequency = [&](double f) { return sound.loop ? std::max(1.0, std::round(f * len)) / len : f; };
    // One-shot sounds rise over 5 ms, decay towards about 5% (exp(-3)) and fall to nothing over
    // the last 20 ms, so they start and end without a click. Loops stay at full level, since a
    // fade would be heard at each repeat.
    auto envelope = [&](size_t i) {
        if (sound.loop) return 1.0;
        const double t = static_cast<double>(i) / SoundWriter::sampleRate;
        const double attack = std::min(1.0, t / 0.005);
        const double release = std::min(1.0, (len - t) / 0.02);
        return attack * release * std::exp(-3.0 * t / len);
    };

    switch (sound.kind) {
    case SoundParams::Kind::Tone: {
        const double f = loopFrequency(sound.frequency);
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / SoundWriter::sampleRate;
            // The octave at 0.3 brings the sum to at most 1.3; dividing by that keeps the peak
            // within 0.4.
            out[i] = static_cast<float>(0.4 * envelope(i) *
                                        (std::sin(2 * pi * f * t) + 0.3 * std::sin(4 * pi * f * t)) / 1.3);
        }
        break;
    }
    case SoundParams::Kind::Music: {
        const double ratios[] = {1.0, 1.25, 1.5};
        // In a 0.6 s loop 2 Hz would make 1.2 cycles; rounding to one gives about 1.67 Hz, so the
        // swell closes with the loop too.
        const double pulse = loopFrequency(2.0);
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / SoundWriter::sampleRate;
            double v = 0;
            for (double r : ratios)
                v += std::sin(2 * pi * loopFrequency(sound.frequency * r) * t);
            const double swell = 0.75 + 0.25 * std::sin(2 * pi * pulse * t);
            out[i] = static_cast<float>(0.25 * envelope(i) * swell * v / 3.0);
        }
        break;
    }
    case SoundParams::Kind::Noise: {
        Noise rng{sound.seed ? sound.seed : 1u};
        // A loop needs extra noise to blend over its start: 0.1 s, or a quarter of a short loop.
        // For 1 s that is 4410 samples, for 0.2 s (8820 samples) it is 2205.
        const size_t fade = sound.loop ? std::min<size_t>(n / 4, SoundWriter::sampleRate / 10) : 0;
        std::vector<float> raw(n + fade);
        float low = 0;
        for (float& s : raw) {
            low += 0.08f * (rng.next() - low); // one-pole low pass: a rumble rather than a hiss
            s = low * 2.5f;
        }
        for (size_t i = 0; i < n; ++i) {
            float s = raw[i];
            // The tail beyond the loop's end is faded into its start.
            if (i < fade) {
                const float w = static_cast<float>(i) / fade;
                // At i = 0 the output is raw[n], the direct successor of the raw[n - 1] that ends
                // the loop, so the wrap is continuous; the weight then shifts to raw[i].
                s = raw[i] * w + raw[n + i] * (1.0f - w);
            }
            out[i] = static_cast<float>(0.5 * envelope(i)) * std::clamp(s, -1.0f, 1.0f);
        }
        break;
    }
    }
    return out;
}

// The checksum Ogg pages use: highest bit first, starting at zero, with no final inversion. The
// common zlib CRC-32 reflects the bits and inverts, so it cannot stand in here.
uint32_t oggCrc(const unsigned char* data, size_t size) {
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

// The Vorbis writer picks a random stream serial number; pin it so that a rebuild gives the same bytes.
bool pinOggSerial(const std::string& path, uint32_t serial, std::string& error) {
    std::vector<unsigned char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t pos = 0;
    while (pos + 27 <= bytes.size()) {
        unsigned char* page = &bytes[pos];
        if (page[0] != 'O' || page[1] != 'g' || page[2] != 'g' || page[3] != 'S') {
            error = "malformed Ogg page";
            return false;
        }
        const size_t segments = page[26];
        if (pos + 27 + segments > bytes.size()) break;
        // The segment table holds one length byte per segment, and their sum is the body size:
        // entries 255 and 10 give 265, so the page takes 27 + 2 + 265 = 294 bytes.
        size_t body = 0;
        for (size_t s = 0; s < segments; ++s)
            body += page[27 + s];
        const size_t size = 27 + segments + body;
        if (pos + size > bytes.size()) {
            error = "truncated Ogg page";
            return false;
        }
        for (int b = 0; b < 4; ++b)
            page[14 + b] = static_cast<unsigned char>(serial >> (8 * b));
        // The checksum covers the whole page with its own field taken as zero, so the field is
        // cleared before the sum is computed.
        for (int b = 0; b < 4; ++b)
            page[22 + b] = 0;
        const uint32_t crc = oggCrc(page, size);
        for (int b = 0; b < 4; ++b)
            page[22 + b] = static_cast<unsigned char>(crc >> (8 * b));
        pos += size;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot rewrite " + path;
        return false;
    }
    return true;
}

bool hasExtension(const std::string& path, const char* ext) {
    const std::string e(ext);
    return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
}

} // namespace

bool SoundWriter::write(const std::string& path, const SoundParams& sound, std::string& error) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    const bool ogg = hasExtension(path, ".ogg");
    if (hasExtension(path, ".mp3"))
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    else if (ogg)
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else if (hasExtension(path, ".wav"))
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    else {
        error = "no sound format for " + path;
        return false;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = std::string("cannot write ") + path + ": " + sf_strerror(nullptr);
        return false;
    }
    const std::vector<float> mono = synthesise(sound);
    std::vector<float> stereo(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) {
        // A slight pan keeps the two channels distinct without changing the loudness.
        stereo[2 * i] = mono[i] * 0.95f;
        stereo[2 * i + 1] = mono[i];
    }
    const sf_count_t frames = static_cast<sf_count_t>(mono.size());
    const bool written = sf_writef_float(file, stereo.data(), frames) == frames;
    if (!written) error = std::string("short write to ") + path + ": " + sf_strerror(file);
    // Closing finishes the file, so it must come after the error text is read from the handle and
    // before pinOggSerial reads the bytes back.
    sf_close(file);
    if (!written) return false;
    return !ogg || pinOggSerial(path, sound.seed, error);
}

} // namespace bookgen
