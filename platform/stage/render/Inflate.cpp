#include "Inflate.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>

namespace stage {

std::vector<uint8_t> decodeBase64(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        int v = value(c);
        if (v < 0) continue;
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xffu));
        }
    }
    return out;
}

namespace {
// Decodes into a buffer no larger than the limit (deflate expands at most about 1032 times), so a
// small input cannot unpack into gigabytes. False when it does not decode or needs more room.
template <class Decode> bool decodeBounded(Decode decode, const char* bytes, int size, std::vector<uint8_t>& out) {
    const std::size_t room = std::min<std::size_t>(MAX_INFLATED_BYTES, static_cast<std::size_t>(size) * 1032 + 64);
    std::vector<uint8_t> buffer(room);
    const int length = decode(reinterpret_cast<char*>(buffer.data()), static_cast<int>(room), bytes, size);
    if (length < 0) return false;
    buffer.resize(static_cast<std::size_t>(length));
    out = std::move(buffer);
    return true;
}

// Offset of the deflate data in a gzip member, or 0 when the header is not one.
size_t gzipPayload(const std::vector<uint8_t>& d) {
    if (d.size() < 18 || d[0] != 0x1f || d[1] != 0x8b || d[2] != 8) return 0;
    const uint8_t flags = d[3];
    size_t p = 10;
    if (flags & 4) {
        if (p + 2 > d.size()) return 0;
        p += 2 + (d[p] | (d[p + 1] << 8));
    }
    if (flags & 8)
        while (p < d.size() && d[p++] != 0) {
        }
    if (flags & 16)
        while (p < d.size() && d[p++] != 0) {
        }
    if (flags & 2) p += 2;
    return p < d.size() ? p : 0;
}
} // namespace

bool inflateData(const std::vector<uint8_t>& compressed, std::vector<uint8_t>& out) {
    if (compressed.empty() || compressed.size() > MAX_INFLATED_BYTES) return false;
    const auto* bytes = reinterpret_cast<const char*>(compressed.data());
    const int size = static_cast<int>(compressed.size());
    if (size_t start = gzipPayload(compressed)) {
        // The trailer (CRC and size) follows the deflate data; the decoder stops before it.
        return decodeBounded(stbi_zlib_decode_noheader_buffer, bytes + start, size - static_cast<int>(start), out);
    }
    return decodeBounded(stbi_zlib_decode_buffer, bytes, size, out) ||
           decodeBounded(stbi_zlib_decode_noheader_buffer, bytes, size, out);
}

} // namespace stage
