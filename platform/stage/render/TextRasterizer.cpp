/*
 * Draws text with FreeType into a bitmap of one coverage byte per pixel. A render call finds a
 * face, breaks the decoded text into lines of measured glyphs, fixes the picture's size and then
 * draws the glyphs by alignment, clipped to the picture. The line, glyph and side limits bound the
 * work, and text beyond them is cut with a log entry. The singleton owns the FreeType library and
 * caches its faces by path; since a face's size and glyph slot are shared state, a render must not
 * overlap another on the same face.
 */
#include "stage/render/TextRasterizer.h"

#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"
#include "stage/render/GLDevice.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace stage {

namespace {
TextRasterizer* instance = nullptr;

// Turns UTF-8 into code points. The lead byte's high bits give the length: C3 A9 yields (3 << 6) |
// 0x29 = 233, which is U+00E9. A stray lead byte or a sequence cut off by the end of the string
// becomes U+FFFD and consumes one byte, so the loop keeps moving.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xfffd;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < s.size()) {
            cp = (c & 0x1fu) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3fu);
            len = 2;
        } else if ((c >> 4) == 14 && i + 2 < s.size()) {
            cp = (c & 0x0fu) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3fu) << 6 |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3fu);
            len = 3;
        } else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = (c & 0x07u) << 18 | (static_cast<unsigned char>(s[i + 1]) & 0x3fu) << 12 |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3fu) << 6 |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3fu);
            len = 4;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

bool looksLikeFontFile(const std::string& name) {
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "ttf" || ext == "otf" || ext == "ttc";
}
} // namespace

TextRasterizer* TextRasterizer::getInstance() {
    if (!instance) instance = new TextRasterizer();
    return instance;
}

void TextRasterizer::destroyInstance() {
    delete instance;
    instance = nullptr;
}

TextRasterizer::TextRasterizer() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) log("TextRasterizer: FreeType cannot start");
    _library = library;
}

TextRasterizer::~TextRasterizer() {
    // Faces go before the library, because FT_Done_FreeType destroys the faces that belong to it.
    for (auto& entry : _faces)
        if (entry.second) FT_Done_Face(static_cast<FT_Face>(entry.second));
    if (_library) FT_Done_FreeType(static_cast<FT_Library>(_library));
}

// Returns the cached face for a font file, loading it on first use. A name without a font
// extension quietly selects the default font; a font file that is missing or unreadable does so
// with a log entry.
void* TextRasterizer::faceFor(const std::string& fontName) {
    std::string path = DEFAULT_FONT;
    if (looksLikeFontFile(fontName)) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (!full.empty())
            path = full;
        else
            log("TextRasterizer: font \"%s\" not found; using the default font", fontName.c_str());
    }
    auto it = _faces.find(path);
    if (it != _faces.end()) return it->second;
    FT_Face face = nullptr;
    if (!_library || FT_New_Face(static_cast<FT_Library>(_library), path.c_str(), 0, &face) != 0) {
        log("TextRasterizer: cannot load the font \"%s\"", path.c_str());
        // The empty name maps to DEFAULT_FONT, so this recursion is one level deep.
        if (path != DEFAULT_FONT) return faceFor("");
        face = nullptr;
    }
    // A failed default font is stored as null, so later calls return at once instead of trying to
    // load it again.
    _faces[path] = face;
    return face;
}

int TextRasterizer::sideLimit() {
    // A picture past the context's maximum could not be uploaded: the text would not show at all.
    const int most = GLDevice::getInstance()->getMaxTextureSize();
    // A maximum of zero or less means the device gives no limit yet, and MAX_SIDE applies alone.
    return most > 0 ? std::min(MAX_SIDE, most) : MAX_SIDE;
}

bool TextRasterizer::render(const std::string& text, const FontDefinition& font, Bitmap& out) {
    // The output is reset first, so a failed call leaves an empty bitmap.
    out = Bitmap{};
    auto face = static_cast<FT_Face>(faceFor(font.fontName));
    if (!face) return false;
    const auto pixelSize = static_cast<FT_UInt>(std::max(1.0f, std::round(font.fontSize)));
    // The face is shared through the cache, so its size has to be set on every render.
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    const int limit = sideLimit();
    // FreeType metrics are in 1/64 pixel; 1280 >> 6 is 20 pixels.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = std::max(1, static_cast<int>(face->size->metrics.height >> 6));
    // Sizes are clamped before they are turned into integers: a huge float has no int value.
    auto side = [limit](float length) {
        return length > 0 ? static_cast<int>(std::floor(std::min(length, static_cast<float>(limit)))) : 0;
    };
    const int maxWidth = side(font.dimensions.width);
    const int maxLines = std::max(1, limit / lineHeight);
    bool cut = font.dimensions.width > limit || font.dimensions.height > limit;
    std::size_t laidOut = 0;

    struct Glyph {
        char32_t cp;
        int advance;
    };
    // An unloadable character measures 0 and does not stop the layout.
    auto advanceOf = [&](char32_t cp) {
        if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) return 0;
        return static_cast<int>(face->glyph->advance.x >> 6);
    };

    // Break into lines of glyphs, up to the limits.
    std::vector<std::vector<Glyph>> lines(1);
    // Runs parallel to lines: both grow together in newLine.
    std::vector<int> widths(1, 0);
    const std::u32string chars = decodeUtf8(text);
    size_t i = 0;
    auto newLine = [&] {
        if (static_cast<int>(lines.size()) >= maxLines) return false;
        lines.emplace_back();
        widths.push_back(0);
        return true;
    };
    while (i < chars.size()) {
        if (laidOut >= MAX_GLYPHS) {
            cut = true;
            break;
        }
        if (chars[i] == U'\n') {
            if (!newLine()) {
                cut = true;
                break;
            }
            ++i;
            continue;
        }
        // A line already past the widest picture shows nothing more: skip to its end unmeasured.
        if (widths.back() > limit) {
            cut = true;
            while (i < chars.size() && chars[i] != U'\n')
                ++i;
            continue;
        }
        // One word (with its trailing spaces).
        size_t end = i;
        while (end < chars.size() && chars[end] != U' ' && chars[end] != U'\n')
            ++end;
        while (end < chars.size() && chars[end] == U' ')
            ++end;
        // A word longer than the picture is measured only as far as the picture reaches.
        end = std::min(end, i + (MAX_GLYPHS - laidOut));
        std::vector<Glyph> word;
        int wordWidth = 0, trailing = 0;
        // Measuring stops once the word passes the limit, so a giant word costs no more than the
        // picture can show.
        for (size_t k = i; k < end && wordWidth <= limit; ++k) {
            int a = advanceOf(chars[k]);
            word.push_back({chars[k], a});
            wordWidth += a;
            // Holds the width of the spaces at the word's end; any other character resets it.
            trailing = chars[k] == U' ' ? trailing + a : 0;
        }
        bool full = false;
        // Trailing spaces may hang over the edge. With a width of 100 and 60 used, a word of 45
        // that includes a 5-pixel space still fits, since 60 + 45 - 5 = 100.
        if (maxWidth > 0 && widths.back() > 0 && widths.back() + wordWidth - trailing > maxWidth) full = !newLine();
        for (const Glyph& g : word) {
            if (full) break;
            // A word wider than a whole line is broken between characters. The test for a
            // non-empty line lets a glyph wider than the line stand alone instead of opening lines
            // endlessly.
            if (maxWidth > 0 && widths.back() > 0 && g.cp != U' ' && widths.back() + g.advance > maxWidth &&
                !newLine()) {
                full = true;
                break;
            }
            lines.back().push_back(g);
            widths.back() += g.advance;
            ++laidOut;
        }
        if (full) {
            cut = true;
            break;
        }
        // Moves past the characters measured, which may be fewer than the word has; the next pass
        // handles the rest.
        i = i + word.size() < end ? i + word.size() : end;
    }
    // Trailing spaces do not count for alignment.
    for (size_t l = 0; l < lines.size(); ++l)
        for (auto it = lines[l].rbegin(); it != lines[l].rend() && it->cp == U' '; ++it)
            widths[l] -= it->advance;

    // Empty text still gives a picture one pixel wide and one line high.
    const int textWidth = std::max(1, *std::max_element(widths.begin(), widths.end()));
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    if (textWidth > limit || textHeight > limit) cut = true;
    out.width = maxWidth > 0 ? maxWidth : std::min(textWidth, limit);
    out.height = font.dimensions.height > 0 ? std::max(1, side(font.dimensions.height)) : std::min(textHeight, limit);
    if (cut)
        log("TextRasterizer: a text of %zu bytes (\"%.24s...\") is cut to %dx%d: a text's picture is at most %d "
            "pixels a side",
            text.size(), text.c_str(), out.width, out.height, limit);
    out.lines = static_cast<int>(lines.size());
    out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);

    int top = 0;
    // Text taller than the picture makes top negative here; the row check below clips it.
    if (font.vAlignment == TextVAlignment::CENTER)
        top = (out.height - textHeight) / 2;
    else if (font.vAlignment == TextVAlignment::BOTTOM)
        top = out.height - textHeight;

    for (size_t l = 0; l < lines.size(); ++l) {
        int x = 0;
        if (font.hAlignment == TextHAlignment::CENTER)
            x = (out.width - widths[l]) / 2;
        else if (font.hAlignment == TextHAlignment::RIGHT)
            x = out.width - widths[l];
        const int baseline = top + static_cast<int>(l) * lineHeight + ascender;
        for (const Glyph& g : lines[l]) {
            // A glyph that cannot be rendered leaves a gap, since x still advances by its measured
            // width.
            if (FT_Load_Char(face, g.cp, FT_LOAD_RENDER) == 0) {
                const FT_Bitmap& bm = face->glyph->bitmap;
                const int left = x + face->glyph->bitmap_left;
                const int topRow = baseline - face->glyph->bitmap_top;
                for (unsigned r = 0; r < bm.rows; ++r) {
                    const int y = topRow + static_cast<int>(r);
                    if (y < 0 || y >= out.height) continue;
                    for (unsigned c = 0; c < bm.width; ++c) {
                        const int px = left + static_cast<int>(c);
                        if (px < 0 || px >= out.width) continue;
                        // Rows are pitch bytes apart, which can be more than the glyph's width.
                        uint8_t v = bm.buffer[static_cast<int>(r) * bm.pitch + static_cast<int>(c)];
                        uint8_t& dst = out.alpha[static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                                                 static_cast<size_t>(px)];
                        // Neighbouring glyph boxes can overlap; taking the maximum keeps an empty
                        // corner of one from erasing the other.
                        dst = std::max(dst, v);
                    }
                }
            }
            x += g.advance;
        }
    }
    return true;
}

} // namespace stage
