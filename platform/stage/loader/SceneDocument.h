#pragma once
// A parsed scene file, read through the file utilities with bounded size and nesting.

#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace stage::scenefile {

// Scene files are small; anything larger is refused before it is read.
constexpr std::size_t MAX_DOCUMENT_BYTES = 16u * 1024u * 1024u;
// Arrays and objects nested deeper than this are refused (node trees stay far below it).
constexpr int MAX_NESTING = 128;
// A longer string (a value or a key) is refused: names, paths and texts are short, and a text
// megabytes long would be drawn into a picture of that width.
constexpr std::size_t MAX_STRING_BYTES = 64u * 1024u;

// Limits of one build (a file and every file it nests). A file nested in itself, or files nested
// more than MAX_NESTED_FILES deep, are refused; files that nest others several times over
// multiply, so one build reads at most MAX_BYTES_PER_BUILD of scene files and makes at most
// MAX_NODES_PER_BUILD nodes, or gives no scene.
constexpr std::size_t MAX_NESTED_FILES = 16;
constexpr std::size_t MAX_BYTES_PER_BUILD = 2 * MAX_DOCUMENT_BYTES;
constexpr std::size_t MAX_NODES_PER_BUILD = 2000;

struct Document {
    std::string path;     // as asked for
    std::string fullPath; // as found
    std::size_t size = 0; // bytes of text
    rapidjson::Document json;
};

// Reads and parses a scene file. On failure returns null and sets `error` to a line naming the
// file, the offset and the reason.
std::shared_ptr<const Document> load(const std::string& path, std::string* error);
// Parses text already in memory (the name is only used in messages).
std::shared_ptr<const Document> parse(const std::string& name, const std::string& text, std::string* error);

// Value shapes the format uses. Numbers are read as floats: one beyond their range would turn
// into an infinity.
inline bool isFiniteNumber(const rapidjson::Value& v) {
    return v.IsNumber() && std::isfinite(v.GetDouble()) &&
           std::fabs(v.GetDouble()) <= std::numeric_limits<float>::max();
}
inline bool isPair(const rapidjson::Value& v) {
    return v.IsArray() && v.Size() == 2 && isFiniteNumber(v[0]) && isFiniteNumber(v[1]);
}
inline bool isByte(const rapidjson::Value& v) {
    return v.IsInt() && v.GetInt() >= 0 && v.GetInt() <= 255;
}
inline bool isColor(const rapidjson::Value& v) {
    return v.IsArray() && v.Size() == 3 && isByte(v[0]) && isByte(v[1]) && isByte(v[2]);
}

} // namespace stage::scenefile
