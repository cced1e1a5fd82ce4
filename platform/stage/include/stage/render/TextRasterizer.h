#pragma once
// Lays out and renders text with FreeType into an 8-bit coverage bitmap.

#include "stage/base/Geometry.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace stage {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct FontDefinition {
    // A font file (through the search paths, or absolute) or a system font name; names that are
    // not files, and files that cannot be read, fall back to the default font.
    std::string fontName;
    float fontSize = 24.0f;
    // Zero width: lines as long as their text; zero height: as tall as the lines.
    Size dimensions;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
};

class TextRasterizer {
public:
    static constexpr const char* DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // A text's picture is cut at this size a side, and at most this many characters are laid
    // out: a text megabytes long would otherwise ask for a picture millions of pixels wide. With a
    // context current, the side is also kept within its largest texture.
    static constexpr int MAX_SIDE = 8192;
    static constexpr std::size_t MAX_GLYPHS = 64 * 1024;

    struct Bitmap {
        int width = 0;
        int height = 0;
        int lines = 0;
        // width * height coverage values, rows from the top.
        std::vector<uint8_t> alpha;
    };

    // The side a text's picture is cut at now: MAX_SIDE, or less on a context with smaller textures.
    static int sideLimit();

    static TextRasterizer* getInstance();
    static void destroyInstance();

    // UTF-8 text; lines break at "\n" and, with a width, between words (or inside a word longer
    // than the width). What lies beyond sideLimit() (or MAX_GLYPHS) is left out, logged. False only
    // when no font can be loaded at all.
    bool render(const std::string& text, const FontDefinition& font, Bitmap& out);

private:
    TextRasterizer();
    ~TextRasterizer();
    void* faceFor(const std::string& fontName);

    void* _library = nullptr;
    std::map<std::string, void*> _faces;
};

} // namespace stage
