#pragma once
// Reads a whole file for the loaders (private to the runtime).

#include <string>

namespace skeleton::detail {

// false with the reason in error when the file cannot be read.
bool readFileText(const std::string& path, std::string& out, std::string& error);
std::string directoryOf(const std::string& path);

} // namespace skeleton::detail
