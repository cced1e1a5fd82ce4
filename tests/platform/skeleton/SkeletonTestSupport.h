#pragma once
// Fixture paths, a fresh temporary folder and log capture for the skeleton tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stage/base/Log.h"
#include "stage/base/Ref.h"

namespace skeleton::test {

inline std::string fixture(const std::string& name) {
    const char* root = std::getenv("ORV_SOURCE_DIR");
    std::string base = root ? root : ".";
    return base + "/tests/platform/skeleton/fixtures/" + name;
}

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture() {
        stage::setLogEcho(false);
        _previous = stage::setLogSink(
            [this](stage::LogLevel, const std::string&, const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() {
        stage::setLogSink(_previous);
        stage::setLogEcho(true);
    }
    std::vector<std::string> lines;

private:
    stage::LogSink _previous;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "skeleton-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = mkdtemp(buffer.data());
        path = made ? made : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        std::string full = path + "/" + name;
        std::ofstream(full, std::ios::binary) << text;
        return full;
    }
    std::string path;
};

inline void drainPool() {
    stage::AutoreleasePool::current()->clear();
}

} // namespace skeleton::test
