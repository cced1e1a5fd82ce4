#pragma once
// Number-to-text conversion for paths and logs: the stream's default formatting
// (six significant digits for floats, trailing zeros dropped).

#include <sstream>
#include <string>

namespace mstd {

template <typename T>
std::string to_string(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

inline std::string to_string(const std::string& value) { return value; }
inline std::string to_string(const char* value) { return value ? std::string(value) : std::string(); }

} // namespace mstd
