/*
 * Builds immutable sounds held fully in memory as interleaved stereo floats, either decoded from a
 * file or taken from ready samples.
 */
#include "stage/media/AudioClip.h"

namespace stage {

// Returns null if the decoder cannot open the file, with the reason left in error by
// AudioDecoder::open().
std::shared_ptr<const AudioClip> AudioClip::load(const std::string& path, AudioOpenError* error) {
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(path, error);
    if (!decoder) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->sampleRate_ = decoder->sampleRate();
    // The header's length is a hint only (compressed formats may differ by a few frames).
    if (decoder->frames() > 0) clip->samples_.reserve(static_cast<size_t>(decoder->frames()) * 2);
    constexpr int kChunk = 4096;
    float buffer[kChunk * 2];
    // Each frame is two floats, so n frames append 2n values.
    for (int n; (n = decoder->readStereo(buffer, kChunk)) > 0;)
        clip->samples_.insert(clip->samples_.end(), buffer, buffer + static_cast<size_t>(n) * 2);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::fromFrames(std::vector<float> stereo, int sampleRate) {
    if (sampleRate < 1) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    // Clears the lowest bit to drop half a frame: 7 floats become 6, or 3 frames.
    stereo.resize(stereo.size() & ~size_t(1));
    clip->samples_ = std::move(stereo);
    clip->sampleRate_ = sampleRate;
    return clip;
}

} // namespace stage
