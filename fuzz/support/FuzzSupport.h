#pragma once
// What the fuzz targets share: one engine for the whole process (the headless harness on the
// demo book, or on a scratch folder), the input written where the book reads it, and the clean-up
// after each input so a long run neither grows nor carries state from one input to the next.

#include "stage/testing/Harness.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvfuzz {

struct EngineOptions {
    // Resource root: "" for the generated demo book, else a folder (scratch() for a fresh one).
    std::string resources;
    // A real GL view (a small frame) so textures are uploaded.
    bool gl = false;
};

// The process's engine, made at the first call with these options.
stage::testing::Harness& engine(const EngineOptions& options = {});
// The generated demo book, and the committed sources of the repository.
std::string bookDir();
std::string sourceDir();
// A folder of the process's own, created once (removed when the process ends).
const std::string& scratch();

std::string text(const uint8_t* data, std::size_t size);
// Writes the input to a file (a name under the scratch folder, or a full path) and returns its path.
std::string writeInput(const std::string& name, const uint8_t* data, std::size_t size);
// Steps frames of the director (updates, actions, queued main-thread work).
void step(int frames = 1);
// The end of an input: the captured log dropped and one frame run so the pool is drained.
void endInput();

} // namespace orvfuzz
