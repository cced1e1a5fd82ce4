#pragma once
// An RGBA picture in memory with the few drawing operations the stand-in artwork needs.

#include <cstdint>
#include <string>
#include <vector>

namespace bookgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    const uint8_t* pixels() const { return pixels_.data(); }
    Rgba pixel(int x, int y) const;

    // Top to bottom colour ramp over the whole picture.
    void fillVerticalGradient(Rgba top, Rgba bottom);
    // A filled ellipse inside the box, lit from its upper left; alpha-blended over what is there.
    void fillShadedEllipse(int x, int y, int w, int h, Rgba base);
    // A filled rectangle with rounded corners and a vertical shade; alpha-blended.
    void fillShadedRoundRect(int x, int y, int w, int h, int radius, Rgba base);
    // A round spot whose alpha falls off to the rim (brushes, particles, glows).
    void fillSoftDisc(Rgba colour);
    void fillRect(int x, int y, int w, int h, Rgba colour);
    // A border of the given thickness along the edges of the box.
    void strokeRect(int x, int y, int w, int h, int thickness, Rgba colour);
    // Blends `colour` scaled by a coverage value 0..255 at (x, y).
    void blendCoverage(int x, int y, uint8_t coverage, Rgba colour);

    // Writes PNG or JPEG by the extension of `path`; false when the format or the write fails.
    bool save(const std::string& path) const;

private:
    void blend(int x, int y, Rgba colour);

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

} // namespace bookgen
