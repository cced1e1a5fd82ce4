#pragma once
// Finds and reads files for the loaders through the engine's file utilities (private to the runtime).

#include <string>

namespace skeleton::detail {

// The resolved path of a file name (search paths applied); the name itself when not found.
std::string fullPath(const std::string& path);
// false with the reason in error when the file cannot be read.
bool readFileText(const std::string& path, std::string& out, std::string& error);
std::string directoryOf(const std::string& path);

} // namespace skeleton::detail
