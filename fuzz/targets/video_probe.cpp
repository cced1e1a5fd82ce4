// The intro video's open and probe, what the video player reads of a file before it plays, then
// the first pictures and sound as its decoding thread takes them.
#include "FuzzSupport.h"
#include "stage/media/VideoDecoder.h"

#include <cmath>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using stage::VideoDecoder;
    std::string error;
    const std::unique_ptr<VideoDecoder> decoder = VideoDecoder::openBytes(data, size, error);
    if (!decoder) return 0;
    if (!std::isfinite(decoder->duration()) || decoder->duration() < 0 || decoder->width() <= 0 ||
        decoder->height() <= 0 || decoder->width() > VideoDecoder::kMaxSide ||
        decoder->height() > VideoDecoder::kMaxSide)
        std::abort();
    decoder->enableAudio(48000);
    // Pictures are converted only at small sizes: a whole 8192 x 8192 picture is a quarter gigabyte.
    const size_t pixels = static_cast<size_t>(decoder->width()) * static_cast<size_t>(decoder->height());
    std::vector<uint8_t> rgba(pixels <= (1u << 20) ? pixels * 4 : 0);
    double last = -1;
    for (int i = 0; i < 8; ++i) {
        VideoDecoder::Picture picture;
        const auto status = decoder->next(picture, [](const float* stereo, int frames, double at) {
            if (frames <= 0 || !std::isfinite(at)) std::abort();
            for (int s = 0; s < frames * 2; ++s)
                if (!std::isfinite(stereo[s])) std::abort();
        });
        if (status != VideoDecoder::Status::Picture) break;
        if (!std::isfinite(picture.time) || picture.time < last || !std::isfinite(picture.duration))
            std::abort();
        last = picture.time;
        if (!rgba.empty()) decoder->convert(picture, rgba.data());
    }
    return 0;
}
