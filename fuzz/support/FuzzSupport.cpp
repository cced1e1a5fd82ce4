/*
 * Keeps one engine and one temporary folder alive for the whole process and gives the targets
 * helpers around them. The first call that asks for the engine decides its options, and later
 * calls get the same one whatever they pass. Stepping and ending an input do nothing until the
 * engine exists.
 */
#include "FuzzSupport.h"

#include "stage/core/Director.h"
#include "stage/testing/GLHarness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace orvfuzz {

namespace fs = std::filesystem;

namespace {
std::unique_ptr<stage::testing::Harness> harness;

struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "orv-fuzz-XXXXXX").string();
        // mkdtemp writes the real name over the Xs in pattern itself. If it fails, the shared
        // /tmp/ is used, which the destructor must not delete.
        path = mkdtemp(pattern.data()) ? pattern + "/" : std::string("/tmp/");
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (path != "/tmp/") fs::remove_all(path, ignored);
    }
};
} // namespace

std::string bookDir() {
#ifdef ORV_BOOK_DIR
    return ORV_BOOK_DIR;
#else
    return sourceDir() + "book";
#endif
}

std::string sourceDir() {
    return std::string(ORV_SOURCE_DIR) + "/";
}

const std::string& scratch() {
    static ScratchFolder folder;
    return folder.path;
}

stage::testing::Harness& engine(const EngineOptions& options) {
    if (!harness) {
        stage::testing::HarnessOptions h;
        h.resourceRoot = options.resources.empty() ? bookDir() : options.resources;
        if (options.gl) {
            // The size of the frame does not matter to a parser; a small one keeps frames cheap.
            h.frameSize = stage::Size(64, 64);
            harness = std::make_unique<stage::testing::GLHarness>(h);
        } else {
            harness = std::make_unique<stage::testing::Harness>(h);
        }
        // Registered after the engine is made, so it is destroyed before the statics that were
        // complete by then, not after them.
        std::atexit([] { harness.reset(); });
    }
    return *harness;
}

std::string text(const uint8_t* data, std::size_t size) {
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

std::string writeInput(const std::string& name, const uint8_t* data, std::size_t size) {
    const std::string path = !name.empty() && name[0] == '/' ? name : scratch() + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (size) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void step(int frames) {
    if (harness) harness->step(frames);
}

void endInput() {
    if (!harness) return;
    // The frame runs first, so that whatever it logs is cleared too.
    harness->step(1);
    harness->logs().clear();
}

} // namespace orvfuzz
