#pragma once
// Fixture paths, a fresh temporary folder and log capture for the skeleton tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stage/base/Log.h"
#include "stage/base/Ref.h"
#include "stage/render/Image.h"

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

// Writes an RGBA picture of one colour.
inline bool writePng(const std::string& path, int width, int height, uint32_t rgba) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            pixels[i + k] = static_cast<uint8_t>(rgba >> (24 - 8 * k));
    return stage::Image::savePNG(path, pixels.data(), width, height, false);
}

// The hero fixture (JSON and atlas) copied into dir with its two page pictures; returns dir + "/".
inline std::string copyHero(const TempDir& dir) {
    for (const char* name : {"hero.json", "hero.atlas"})
        std::filesystem::copy_file(fixture(name), dir.path + "/" + name);
    writePng(dir.path + "/hero.png", 64, 32, 0xff0000ffu);
    writePng(dir.path + "/hero2.png", 16, 16, 0x00ff00ffu);
    return dir.path + "/";
}

inline void drainPool() {
    stage::AutoreleasePool::current()->clear();
}

} // namespace skeleton::test
