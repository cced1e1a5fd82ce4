#pragma once
// Encodes the demo book's intro: a real MP4 (H.264 through libx264 when the libraries have it, else
// MPEG-4 part 2; AAC sound) made with libavcodec and libavformat, the same bytes on every run.
//
// The picture: the title lines on a dark ramp, and a bar across the whole width whose top is at
// barTop(frame), so a test can tell which picture is on show. The sound: a soft chord.

#include <string>
#include <vector>

namespace bookgen {

class Artist;

struct VideoParams {
    int width = 750;
    int height = 1334;
    double seconds = 3.0;
    int fps = 30;
    std::vector<std::string> title;
};

class VideoWriter {
public:
    static constexpr int kBarHeight = 40;
    // Where the bar of picture `frame` starts, in rows from the top, for a picture `height` high
    // showing `frames` pictures: from near the top to near the bottom, evenly.
    static int barTop(int frame, int frames, int height);

    static bool write(const std::string& path, const VideoParams& params, Artist& artist, std::string& error);
};

} // namespace bookgen
