/*
 * Reads the duration and picture size of an MP4-like file straight from its boxes, without a
 * decoder. It lists the top-level boxes, then those in the movie box, takes the duration from the
 * movie header and the size from the first track that gives one. A bad movie header fails the
 * call, while a missing picture size does not.
 */
#include "stage/media/VideoFileInfo.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace stage {

namespace {

// The type has a closing zero so that it can go into error texts. Both offsets count from the
// start of the file, and end is one past the last byte.
struct Box {
    char type[5] = {};
    uint64_t payload = 0; // offset of the contents
    uint64_t end = 0;
};

// Reads a big-endian number of up to 8 bytes: 00 00 03 E8 gives 1000.
uint64_t be(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

class Reader {
public:
    explicit Reader(std::ifstream& in, uint64_t size) : _in(in), _size(size) {}

    bool read(uint64_t at, unsigned char* out, uint64_t count) {
        // Compared by subtraction, because at + count could wrap around.
        if (at > _size || count > _size - at) return false;
        // An earlier short read leaves the stream in a failed state, in which further reads would
        // fail too.
        _in.clear();
        _in.seekg(static_cast<std::streamoff>(at));
        _in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<uint64_t>(_in.gcount()) == count;
    }

    // The boxes directly inside [begin, end). False when one is cut off or claims an impossible size.
    bool children(uint64_t begin, uint64_t end, std::vector<Box>& boxes, std::string& error) {
        uint64_t at = begin;
        while (at < end) {
            unsigned char head[16];
            if (end - at < 8 || !read(at, head, 8)) {
                error = "truncated box header";
                return false;
            }
            Box box;
            std::memcpy(box.type, head + 4, 4);
            uint64_t size = be(head, 4);
            uint64_t headerSize = 8;
            // A size of 1 means that the real one follows the type as a 64-bit number.
            if (size == 1) {
                if (end - at < 16 || !read(at + 8, head + 8, 8)) {
                    error = "truncated box header";
                    return false;
                }
                size = be(head + 8, 8);
                headerSize = 16;
            } else if (size == 0) {
                size = end - at; // runs to the end of its container
            }
            // A size below the header's would let the loop stand still or go back into the header.
            // In a container that ends at 150, a box at 100 may claim at most 50.
            if (size < headerSize || size > end - at) {
                error = std::string("bad size of box '") + box.type + "'";
                return false;
            }
            box.payload = at + headerSize;
            box.end = at + size;
            boxes.push_back(box);
            at = box.end;
        }
        return true;
    }

private:
    std::ifstream& _in;
    uint64_t _size;
};

// The first box of that type, or null. The pointer leads into the vector and is good only while
// that stays unchanged.
const Box* find(const std::vector<Box>& boxes, const char* type) {
    for (const Box& b : boxes)
        if (std::memcmp(b.type, type, 4) == 0) return &b;
    return nullptr;
}

} // namespace

bool VideoFileInfo::read(const std::string& fullPath, VideoFileInfo& info, std::string& error) {
    // Reset first and filled only after the last check that can fail, so a false return leaves the
    // defaults.
    info = VideoFileInfo();
    std::ifstream in(fullPath, std::ios::binary);
    if (fullPath.empty() || !in) {
        error = "cannot open the file";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    // A failed tellg gives -1 and ends here too.
    if (length <= 0) {
        error = "empty file";
        return false;
    }
    Reader reader(in, static_cast<uint64_t>(length));

    std::vector<Box> top;
    if (!reader.children(0, static_cast<uint64_t>(length), top, error)) return false;
    const Box* moov = find(top, "moov");
    if (!moov) {
        error = "no movie box";
        return false;
    }
    std::vector<Box> inMovie;
    if (!reader.children(moov->payload, moov->end, inMovie, error)) return false;
    const Box* mvhd = find(inMovie, "mvhd");
    if (!mvhd) {
        error = "no movie header";
        return false;
    }

    // Version 0 holds 32-bit times, version 1 64-bit ones; the time scale is 32 bits in both.
    unsigned char header[32];
    const uint64_t available = mvhd->end - mvhd->payload;
    // The first byte is the version, which decides how much more has to be there.
    if (available < 4 || !reader.read(mvhd->payload, header, 4)) {
        error = "truncated movie header";
        return false;
    }
    const int version = header[0];
    const uint64_t needed = version == 1 ? 32 : 20;
    if (version > 1) {
        error = "unknown movie header version " + std::to_string(version);
        return false;
    }
    if (available < needed || !reader.read(mvhd->payload, header, needed)) {
        error = "truncated movie header";
        return false;
    }
    const uint64_t timescale = version == 1 ? be(header + 20, 4) : be(header + 12, 4);
    const uint64_t duration = version == 1 ? be(header + 24, 8) : be(header + 16, 4);
    // All bits set marks an unknown duration, in the width this version uses.
    const uint64_t unknown = version == 1 ? UINT64_MAX : UINT32_MAX;
    if (timescale == 0) {
        error = "movie header without a time scale";
        return false;
    }
    if (duration == unknown) {
        error = "movie header without a duration";
        return false;
    }
    // A duration of 1500 at a time scale of 600 is 2.5 s.
    info._duration = static_cast<double>(duration) / static_cast<double>(timescale);

    // The picture size: width and height (16.16 fixed point) end the track header.
    for (const Box& trak : inMovie) {
        if (std::memcmp(trak.type, "trak", 4) != 0) continue;
        std::vector<Box> inTrack;
        std::string ignored;
        // A damaged track is passed over, not reported: the duration is already known.
        if (!reader.children(trak.payload, trak.end, inTrack, ignored)) continue;
        const Box* tkhd = find(inTrack, "tkhd");
        if (!tkhd) continue;
        unsigned char v = 0;
        if (!reader.read(tkhd->payload, &v, 1) || v > 1) continue;
        // In version 1 two dates and the duration take 8 bytes each instead of 4, which moves the
        // size by 12.
        const uint64_t sizeAt = v == 1 ? 88 : 76;
        unsigned char size[8];
        if (tkhd->end - tkhd->payload < sizeAt + 8 || !reader.read(tkhd->payload + sizeAt, size, 8)) continue;
        // The bytes 02 EE 00 00 give 750.
        const double w = static_cast<double>(be(size, 4)) / 65536.0;
        const double h = static_cast<double>(be(size + 4, 4)) / 65536.0;
        // Tracks without a picture, such as sound, have a size of 0, so the search goes on.
        if (w > 0 && h > 0) {
            info._width = static_cast<float>(w);
            info._height = static_cast<float>(h);
            break;
        }
    }
    return true;
}

} // namespace stage
