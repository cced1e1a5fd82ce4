#pragma once
// Paints the stand-in artwork of the demo book: shaded shapes labelled with their name, text and dialog
// images, cards (thumbnails, chapter pictures, banners), soft discs and flat normal maps.

#include "Canvas.h"
#include "TextRenderer.h"

#include <string>
#include <vector>

namespace bookgen {

enum class PictureStyle {
    Background, // opaque ramp with a few shapes: full-screen pictures
    Frame,      // a border around a transparent middle
    Mask,       // an opaque ellipse on transparent: stencils
    Solid,      // one opaque colour, nothing written
    Shadow,     // a translucent dark ellipse
    Shape,      // a shaded rounded shape on transparent: props, figures
    Disabled,   // a dim grey shape: the look of a control that cannot be used
    Disc,       // a soft round spot: brushes, particles, bulbs
    NormalMap,  // flat normal (128, 128, 255)
};

class Artist {
public:
    explicit Artist(TextRenderer& text) : text_(text) {}

    // `label` is written small in its top-left corner, so it does not drown what is drawn over it; `seed`
    // picks the colours, so equal inputs give equal pictures.
    Canvas standIn(PictureStyle style, int width, int height, const std::string& label, uint32_t seed,
                   Rgba solid = {0, 0, 0, 255});
    // White lines on transparent; the first line is the title, drawn larger.
    Canvas textImage(int width, int height, const std::vector<std::string>& lines);
    // Dark lines on a light rounded panel, the look of a speech bubble.
    Canvas dialogImage(int width, int height, const std::vector<std::string>& lines);
    // An opaque picture with a title and smaller lines: thumbnails, chapter pictures, banners.
    Canvas card(int width, int height, const std::vector<std::string>& lines, uint32_t seed);

private:
    void writeCorner(Canvas& canvas, const std::string& label, Rgba colour);
    void writeLines(Canvas& canvas, const std::vector<std::string>& lines, int top, int bottom, Rgba colour);

    TextRenderer& text_;
};

} // namespace bookgen
