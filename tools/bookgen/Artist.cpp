#include "Artist.h"

#include <algorithm>
#include <cmath>

namespace bookgen {

namespace {

// HSV to RGB, with the seed modulo 360 as the hue in degrees, so seeds 360 apart share a colour.
// For seed 120, saturation 0.5 and value 0.8, h is 2, c is 0.4 and x is 0; green gets c, m adds
// 0.4 to all three, and the result is 102, 204, 102.
Rgba hueColour(uint32_t seed, float saturation, float value) {
    const float h = static_cast<float>(seed % 360) / 60.0f;
    const float c = value * saturation;
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    const float m = value - c;
    // Clamped before the cast, since converting an out-of-range float to uint8_t is undefined;
    // adding 0.5 rounds to nearest.
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {byte(r + m), byte(g + m), byte(b + m), 255};
}

// Scatters neighbouring seeds over the whole 32-bit range. Unsigned overflow wraps by definition,
// and 0 stays 0.
uint32_t mix(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

} // namespace

void Artist::writeLines(Canvas& canvas, const std::vector<std::string>& lines, int top, int bottom,
                        Rgba colour) {
    if (lines.empty() || bottom <= top) return;
    const int width = canvas.width();
    const int margin = std::max(4, width / 20);
    // The title takes twice the height of every other line.
    const int units = static_cast<int>(lines.size()) + 1;
    // Three lines between 0 and 400 make 4 units of 100: the title takes 0 to 200, the others 100
    // each. A remainder of the division stays empty at the bottom.
    const int unit = (bottom - top) / units;
    int y = top;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int slot = i == 0 ? unit * 2 : unit;
        // Text may take up to 60% of its slot, so a slot of 200 allows size 120, and fitSize also
        // gets the width between the margins.
        const int size = text_.fitSize(lines[i], width - 2 * margin, std::max(6, slot * 6 / 10));
        text_.drawCentred(canvas, lines[i], width / 2, y + slot / 2 + size * 35 / 100, size, colour);
        y += slot;
    }
}

void Artist::writeCorner(Canvas& canvas, const std::string& label, Rgba colour) {
    if (label.empty()) return;
    const int side = std::min(canvas.width(), canvas.height());
    const int margin = std::clamp(side / 40, 2, 12);
    const int size = text_.fitSize(label, canvas.width() - 2 * margin, std::clamp(side / 12, 8, 20));
    const int width = text_.measure(label, size);
    // Half the measured width is added because the text is drawn centred; its left edge then lies
    // on the margin.
    text_.drawCentred(canvas, label, margin + width / 2, margin + size, size, colour);
}

// The solid colour is used by Solid and Disc only. Mask, Solid, Shadow, Disc and NormalMap ignore
// the label.
Canvas Artist::standIn(PictureStyle style, int width, int height, const std::string& label, uint32_t seed,
                       Rgba solid) {
    const Rgba base = hueColour(seed, 0.55f, 0.8f);
    const Rgba ink{255, 255, 255, 230};
    const int minSide = std::min(width, height);
    switch (style) {
    case PictureStyle::Background: {
        Canvas c(width, height);
        c.fillVerticalGradient(hueColour(seed, 0.45f, 0.55f), hueColour(seed + 40, 0.6f, 0.25f));
        // A few shapes at places derived from the seed, so pages differ at a glance.
        for (uint32_t i = 0; i < 3; ++i) {
            // One mixed number per shape; the shifts take different bits for each measure. The
            // max(1, ...) guards avoid a modulo by zero on tiny canvases, where width / 3 is 0.
            const uint32_t r = mix(seed + i * 7919);
            const int w = width / 4 + static_cast<int>(r % static_cast<uint32_t>(std::max(1, width / 3)));
            const int h =
                height / 6 + static_cast<int>((r >> 8) % static_cast<uint32_t>(std::max(1, height / 4)));
            // May be negative or close to the right edge, so shapes can hang over the border. With
            // width 400 and w 100, x runs from -25 to 324.
            const int x =
                static_cast<int>((r >> 4) % static_cast<uint32_t>(std::max(1, width - w / 2))) - w / 4;
            const int y =
                static_cast<int>((r >> 12) % static_cast<uint32_t>(std::max(1, height - h / 2))) - h / 4;
            c.fillShadedEllipse(x, y, w, h, hueColour(seed + 90 + i * 60, 0.5f, 0.7f));
        }
        c.strokeRect(0, 0, width, height, std::max(2, minSide / 100), Rgba{255, 255, 255, 160});
        writeCorner(c, label, ink);
        return c;
    }
    case PictureStyle::Frame: {
        Canvas c(width, height);
        // A short side of 400 gives a 16 pixel border, and the light line inside it is 4 wide. The
        // two rectangles must not overlap, so the second starts at t.
        const int t = std::max(4, minSide / 25);
        c.strokeRect(0, 0, width, height, t, hueColour(seed, 0.35f, 0.35f));
        c.strokeRect(t, t, width - 2 * t, height - 2 * t, std::max(1, t / 4), Rgba{230, 210, 160, 255});
        writeCorner(c, label, ink);
        return c;
    }
    case PictureStyle::Mask: {
        Canvas c(width, height);
        c.fillShadedEllipse(0, 0, width, height, Rgba{255, 255, 255, 255});
        return c;
    }
    case PictureStyle::Solid:
        return Canvas(width, height, solid);
    case PictureStyle::Shadow: {
        Canvas c(width, height);
        c.fillShadedEllipse(0, 0, width, height, Rgba{10, 10, 20, 140});
        return c;
    }
    case PictureStyle::Shape: {
        Canvas c(width, height);
        // The seed is mixed first, so consecutive seeds do not simply alternate between the two
        // shapes.
        if (mix(seed) % 2 == 0)
            c.fillShadedEllipse(0, 0, width, height, base);
        else
            c.fillShadedRoundRect(0, 0, width, height, minSide / 6, base);
        writeCorner(c, label, ink);
        return c;
    }
    case PictureStyle::Disabled: {
        Canvas c(width, height);
        c.fillShadedRoundRect(0, 0, width, height, minSide / 6, Rgba{120, 120, 120, 110});
        writeCorner(c, label, Rgba{200, 200, 200, 140});
        return c;
    }
    case PictureStyle::Disc: {
        Canvas c(width, height);
        c.fillSoftDisc(solid);
        return c;
    }
    case PictureStyle::NormalMap:
        // The usual encoding of a flat normal: x and y near zero, z pointing straight out.
        return Canvas(width, height, Rgba{128, 128, 255, 255});
    }
    // Each case returns, so only a style value outside the cases gets here.
    return Canvas(width, height);
}

Canvas Artist::textImage(int width, int height, const std::vector<std::string>& lines) {
    Canvas c(width, height);
    writeLines(c, lines, height / 10, height - height / 10, Rgba{255, 255, 255, 255});
    return c;
}

Canvas Artist::dialogImage(int width, int height, const std::vector<std::string>& lines) {
    Canvas c(width, height);
    // The corners are rounded by a quarter of the short side, and the text keeps an eighth of the
    // height free above and below.
    c.fillShadedRoundRect(0, 0, width, height, std::min(width, height) / 4, Rgba{235, 228, 205, 235});
    writeLines(c, lines, height / 8, height - height / 8, Rgba{40, 30, 25, 255});
    return c;
}

Canvas Artist::card(int width, int height, const std::vector<std::string>& lines, uint32_t seed) {
    Canvas c(width, height);
    c.fillVerticalGradient(hueColour(seed, 0.5f, 0.6f), hueColour(seed + 30, 0.6f, 0.3f));
    c.strokeRect(0, 0, width, height, std::max(1, std::min(width, height) / 40), Rgba{255, 255, 255, 200});
    // A card 300 high has its text between 50 and 250. With no lines, only the gradient and border
    // remain.
    writeLines(c, lines, height / 6, height - height / 6, Rgba{255, 255, 255, 255});
    return c;
}

} // namespace bookgen
