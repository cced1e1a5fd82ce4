#pragma once
// Writes an MP4 file without samples whose movie header carries a given duration and picture size.

#include <string>

namespace bookgen {

class Mp4Writer {
public:
    static bool write(const std::string& path, int width, int height, double seconds, std::string& error);
};

} // namespace bookgen
