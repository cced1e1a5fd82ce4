/*
 * Holds a picture as rows of four bytes per pixel, top row first, with colour not premultiplied by
 * alpha, and draws into it in software. The ellipse, round rectangle and plain rectangle clip
 * their box to the picture and pass each pixel to one source-over blend, while the gradient and
 * the soft disc overwrite what is there. Saving picks the encoder by file extension, and PNG data
 * is deflated by zlib through a hook in the stb writer.
 */
#include "Canvas.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// stb's own deflate with its five-filter search takes several times longer than zlib at level 1 with a
// fixed filter; full-screen stand-ins are mostly flat colour, so the smaller effort costs little size.
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int /*quality*/) {
    // compressBound gives the worst-case size, so the output always fits. The buffer must come
    // from malloc because the stb writer releases it with free.
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out) return nullptr;
    if (compress2(out, &size, data, static_cast<uLong>(length), 1) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}

} // namespace

// Has to stand before the include below, since the writer's implementation picks its compressor
// while it is being compiled.
#define STBIW_ZLIB_COMPRESS zlibCompress
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace bookgen {

namespace {
// Set once before any thread writes: the filter choice is a global of the writer.
const bool pngFilterChosen = (stbi_write_force_png_filter = 2, true); // "up": good on ramps and flat shapes
} // namespace

namespace {

// Clamping comes before the half is added: 255 becomes 255.5 and truncates to 255, so the cast
// can't overflow.
uint8_t clampByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// Factors above 1 brighten until a channel saturates: at 1.25, 200 becomes 250 and 220 stops at
// 255. Alpha is kept.
Rgba shade(Rgba c, float factor) {
    return {clampByte(c.r * factor), clampByte(c.g * factor), clampByte(c.b * factor), c.a};
}

// Compares backwards from the end. Only `s` is lowered, so `suffix` must be given in lower case.
bool endsWith(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

} // namespace

// Sizes below 1 are raised to 1, so there is at least one pixel and the divisions by half the
// width or height elsewhere never meet zero.
Canvas::Canvas(int width, int height, Rgba fill)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * height_ * 4) {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

// Unlike `blend`, this checks no bounds: the caller must keep x and y inside the picture.
Rgba Canvas::pixel(int x, int y) const {
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Canvas::blend(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || c.a == 0) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    // An opaque source or an empty target needs no mixing. Leaving here also keeps `oa` below
    // above zero, so the division is valid.
    if (c.a == 255 || p[3] == 0) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        return;
    }
    // Source-over with straight alpha: colours are weighted by their share of the resulting alpha.
    // Alpha 128 over alpha 128 gives about 0.502 + 0.250 = 0.752, stored as 192.
    const float sa = c.a / 255.0f;
    const float da = p[3] / 255.0f * (1.0f - sa);
    const float oa = sa + da;
    p[0] = clampByte((c.r * sa + p[0] * da) / oa);
    p[1] = clampByte((c.g * sa + p[1] * da) / oa);
    p[2] = clampByte((c.b * sa + p[2] * da) / oa);
    p[3] = clampByte(oa * 255.0f);
}

void Canvas::blendCoverage(int x, int y, uint8_t coverage, Rgba colour) {
    // Integer division rounds down: alpha 200 at coverage 128 becomes 100, while coverage 255
    // leaves it unchanged.
    colour.a = static_cast<uint8_t>(colour.a * coverage / 255);
    blend(x, y, colour);
}

void Canvas::fillVerticalGradient(Rgba top, Rgba bottom) {
    for (int y = 0; y < height_; ++y) {
        // Runs from 0 in the first row to exactly 1 in the last; a picture one row high takes the
        // top colour.
        const float t = height_ > 1 ? static_cast<float>(y) / (height_ - 1) : 0.0f;
        const Rgba c{clampByte(top.r + (bottom.r - top.r) * t), clampByte(top.g + (bottom.g - top.g) * t),
                     clampByte(top.b + (bottom.b - top.b) * t), clampByte(top.a + (bottom.a - top.a) * t)};
        uint8_t* row = &pixels_[static_cast<size_t>(y) * width_ * 4];
        for (int x = 0; x < width_; ++x) {
            row[x * 4] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
}

void Canvas::fillShadedEllipse(int x0, int y0, int w, int h, Rgba base) {
    if (w <= 0 || h <= 0) return;
    const float rx = w / 2.0f, ry = h / 2.0f;
    const float cx = x0 + rx, cy = y0 + ry;
    for (int y = std::max(0, y0); y < std::min(height_, y0 + h); ++y) {
        for (int x = std::max(0, x0); x < std::min(width_, x0 + w); ++x) {
            // Measured from the pixel's centre and scaled by the radii, so the rim lies at
            // distance 1 whatever the ellipse's proportions.
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 1.0f) continue;
            // Highlight towards the upper left, darker rim; a one-pixel soft edge.
            const float lx = dx + 0.35f, ly = dy + 0.35f;
            // Brightness peaks at 1.25 around (-0.35, -0.35) and falls to 0.8 at distance 1 and
            // beyond.
            const float light = 1.25f - 0.45f * std::min(1.0f, std::sqrt(lx * lx + ly * ly));
            Rgba c = shade(base, light);
            // Turns the scaled distance back into pixels along the shorter radius: with radius 10,
            // d = 0.95 gives 0.5, so half the alpha.
            const float edge = std::clamp((1.0f - d) * std::min(rx, ry), 0.0f, 1.0f);
            c.a = clampByte(base.a * edge);
            blend(x, y, c);
        }
    }
}

void Canvas::fillShadedRoundRect(int x0, int y0, int w, int h, int radius, Rgba base) {
    if (w <= 0 || h <= 0) return;
    // A radius of at most half the shorter side keeps the lower bound of the corner clamps below
    // from passing the upper one, which std::clamp requires.
    radius = std::clamp(radius, 0, std::min(w, h) / 2);
    for (int y = std::max(0, y0); y < std::min(height_, y0 + h); ++y) {
        const float t = h > 1 ? static_cast<float>(y - y0) / (h - 1) : 0.0f;
        const Rgba rowColour = shade(base, 1.2f - 0.4f * t);
        for (int x = std::max(0, x0); x < std::min(width_, x0 + w); ++x) {
            // Distance outside the rounded corner, if the pixel lies in a corner square.
            const float px = x + 0.5f, py = y + 0.5f;
            // (cx, cy) is the nearest point of the rectangle inset by the radius. Along straight
            // sides the distance to it is at most radius - 0.5, so those pixels stay fully covered
            // and only the corners fade.
            const float cx =
                std::clamp(px, static_cast<float>(x0 + radius), static_cast<float>(x0 + w - radius));
            const float cy =
                std::clamp(py, static_cast<float>(y0 + radius), static_cast<float>(y0 + h - radius));
            const float d = std::hypot(px - cx, py - cy);
            const float edge = radius > 0 ? std::clamp(radius - d + 0.5f, 0.0f, 1.0f) : 1.0f;
            if (edge <= 0.0f) continue;
            Rgba c = rowColour;
            c.a = clampByte(base.a * edge);
            blend(x, y, c);
        }
    }
}

void Canvas::fillSoftDisc(Rgba colour) {
    const float rx = width_ / 2.0f, ry = height_ / 2.0f;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float dx = (x + 0.5f - rx) / rx, dy = (y + 0.5f - ry) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            // A raised cosine: full alpha at the centre, half at d = 0.5 and zero at the rim, with
            // no visible step at either end.
            const float a = d >= 1.0f ? 0.0f : 0.5f + 0.5f * std::cos(d * 3.14159265f);
            uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
            // The colour is written even where alpha is zero, so the whole picture carries one
            // colour and only alpha varies.
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = clampByte(colour.a * a);
        }
    }
}

void Canvas::fillRect(int x0, int y0, int w, int h, Rgba colour) {
    // A zero or negative width or height makes the loops empty, so nothing is drawn.
    for (int y = std::max(0, y0); y < std::min(height_, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(width_, x0 + w); ++x)
            blend(x, y, colour);
}

void Canvas::strokeRect(int x, int y, int w, int h, int t, Rgba colour) {
    fillRect(x, y, w, t, colour);
    fillRect(x, y + h - t, w, t, colour);
    // The sides leave out the rows of the top and bottom bars, so a translucent colour isn't
    // blended twice in the corners. A 10 by 10 box with thickness 2 gets sides 6 high.
    fillRect(x, y + t, t, h - 2 * t, colour);
    fillRect(x + w - t, y + t, t, h - 2 * t, colour);
}

bool Canvas::save(const std::string& path) const {
    if (endsWith(path, ".png")) {
        (void)pngFilterChosen;
        return stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) != 0;
    }
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) {
        // JPEG has no alpha: flatten over black first.
        std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
        for (size_t i = 0, j = 0; i < pixels_.size(); i += 4, j += 3) {
            // Scaling by alpha equals blending over black: 200 at alpha 128 becomes 100.
            const unsigned a = pixels_[i + 3];
            rgb[j] = static_cast<uint8_t>(pixels_[i] * a / 255);
            rgb[j + 1] = static_cast<uint8_t>(pixels_[i + 1] * a / 255);
            rgb[j + 2] = static_cast<uint8_t>(pixels_[i + 2] * a / 255);
        }
        return stbi_write_jpg(path.c_str(), width_, height_, 3, rgb.data(), 90) != 0;
    }
    // Other extensions fail without a file being touched.
    return false;
}

} // namespace bookgen
