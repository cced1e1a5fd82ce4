#pragma once
// Draws lines of text onto a Canvas with FreeType (one renderer per thread: FreeType faces are not shared).

#include "Canvas.h"

#include <string>

namespace bookgen {

class TextRenderer {
public:
    explicit TextRenderer(const std::string& fontPath);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool ok() const { return face_ != nullptr; }

    // Width in pixels of `text` (UTF-8) at `pixelSize`.
    int measure(const std::string& text, int pixelSize);
    // Draws `text` with its baseline at `baseline`, horizontally centred on `centreX`.
    void drawCentred(Canvas& canvas, const std::string& text, int centreX, int baseline, int pixelSize,
                     Rgba colour);
    // The largest size up to `maxSize` at which `text` fits in `maxWidth` (at least 6).
    int fitSize(const std::string& text, int maxWidth, int maxSize);

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
};

} // namespace bookgen
