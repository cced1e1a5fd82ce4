#pragma once
// What the video player needs from an MP4 file's header: the duration (moov/mvhd) and the picture
// size (the first track header with one), read without loading the media data.

#include <string>

namespace stage {

class VideoFileInfo {
public:
    // Reads the file at a full path. False with a reason for a file that cannot be opened, is not
    // a well-formed MP4 box tree, or has no movie header with a known duration.
    static bool read(const std::string& fullPath, VideoFileInfo& info, std::string& error);

    double getDuration() const { return _duration; }
    // 0 × 0 when no track header gives a size.
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }

private:
    double _duration = 0;
    float _width = 0;
    float _height = 0;
};

} // namespace stage
