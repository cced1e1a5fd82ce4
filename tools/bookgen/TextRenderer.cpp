/*
 * Measures and draws single lines of UTF-8 text by loading each character through one FreeType
 * face. The pixel size is state of that shared face, so both measuring and drawing set it before
 * they load glyphs. If the library or the font cannot be opened the face stays null: measuring
 * then gives 0 and drawing does nothing.
 */
#include "TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace bookgen {

namespace {

std::vector<char32_t> decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many continuation bytes follow, each adding six bits: C3 A9
        // gives 3, then 3 << 6 | 0x29 = 0xE9.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
        ++i;
        for (; extra > 0 && i < s.size(); --extra, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        out.push_back(cp);
    }
    return out;
}

FT_Face asFace(void* f) {
    return static_cast<FT_Face>(f);
}

} // namespace

TextRenderer::TextRenderer(const std::string& fontPath) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, fontPath.c_str(), 0, &face) == 0) face_ = face;
}

TextRenderer::~TextRenderer() {
    // The face goes first, because FT_Done_FreeType also releases the faces of its library.
    if (face_) FT_Done_Face(asFace(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

int TextRenderer::measure(const std::string& text, int pixelSize) {
    if (!face_) return 0;
    FT_Face face = asFace(face_);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    long width = 0;
    for (char32_t cp : decodeUtf8(text)) {
        if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) continue;
        // Advances are in 1/64 pixel; drawCentred truncates them the same way, so the measured
        // width matches the pen's travel.
        width += face->glyph->advance.x >> 6;
    }
    return static_cast<int>(width);
}

int TextRenderer::fitSize(const std::string& text, int maxWidth, int maxSize) {
    int size = maxSize;
    // Drops by a tenth, rounded down: 40, 36, 32, 28. At 6 it stops, even if the text is still too
    // wide.
    while (size > 6 && measure(text, size) > maxWidth)
        size = size * 9 / 10;
    return size;
}

void TextRenderer::drawCentred(Canvas& canvas, const std::string& text, int centreX, int baseline,
                               int pixelSize, Rgba colour) {
    if (!face_) return;
    FT_Face face = asFace(face_);
    int penX = centreX - measure(text, pixelSize) / 2;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    for (char32_t cp : decodeUtf8(text)) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            for (unsigned col = 0; col < bm.width; ++col) {
                const uint8_t cov = bm.buffer[row * bm.pitch + col];
                // bitmap_top counts up from the baseline while canvas rows count down, hence the
                // subtraction.
                if (cov)
                    canvas.blendCoverage(penX + g->bitmap_left + static_cast<int>(col),
                                         baseline - g->bitmap_top + static_cast<int>(row), cov, colour);
            }
        }
        penX += static_cast<int>(g->advance.x >> 6);
    }
}

} // namespace bookgen
