#pragma once
// Base64 and gzip/zlib decoding for pictures embedded in property lists.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stage {

// Skips characters outside the alphabet; stops at the first "=".
std::vector<uint8_t> decodeBase64(const std::string& text);
// What an embedded picture may unpack to at most.
constexpr std::size_t MAX_INFLATED_BYTES = 16u * 1024u * 1024u;

// A gzip member, a zlib stream or raw deflate data; false when none of them decodes within
// MAX_INFLATED_BYTES.
bool inflateData(const std::vector<uint8_t>& compressed, std::vector<uint8_t>& out);

} // namespace stage
