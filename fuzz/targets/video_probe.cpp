// The intro video's file probe: what the video player reads of a file before it plays.
#include "FuzzSupport.h"
#include "stage/media/VideoFileInfo.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = orvfuzz::writeInput("video.mp4", data, size);
    stage::VideoFileInfo info;
    std::string error;
    if (stage::VideoFileInfo::read(path, info, error) &&
        (!std::isfinite(info.getDuration()) || info.getDuration() < 0 || !std::isfinite(info.getWidth()) ||
         !std::isfinite(info.getHeight())))
        std::abort();
    return 0;
}
