#pragma once
// Base64 and gzip/zlib decoding for pictures embedded in property lists.

#include <cstdint>
#include <string>
#include <vector>

namespace stage {

// Skips characters outside the alphabet; stops at the first "=".
std::vector<uint8_t> decodeBase64(const std::string& text);
// A gzip member, a zlib stream or raw deflate data; false when none of them decodes.
bool inflateData(const std::vector<uint8_t>& compressed, std::vector<uint8_t>& out);

} // namespace stage
