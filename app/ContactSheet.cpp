/*
 * Shrinks page pictures to one cell size as they arrive and lays them out on a near-square grid
 * with a caption under each. add() averages the pixels at once, so just the small copies are held
 * until save(). The first accepted picture fixes the cell height for the whole sheet, and later
 * ones are stretched to that shape. save() leaves the cells as they are, so it can run again after
 * more pictures.
 */
#include "ContactSheet.h"

#include "stage/render/Image.h"
#include "stage/render/TextRasterizer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int CAPTION_HEIGHT = 22;
constexpr int GAP = 4;
} // namespace

void ContactSheet::add(const std::vector<uint8_t>& rgba, int width, int height, const std::string& caption) {
    // A picture without area or with too few bytes is dropped silently. The product is taken in
    // size_t so that a large picture does not overflow int.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return;
    // With cells 192 wide, a 1536x2048 picture gives 192 * 2048 / 1536 = 256 rows; max keeps one
    // row for a very flat picture.
    if (_pictureHeight == 0)
        _pictureHeight = std::max(1, static_cast<int>(std::lround(double(_cellWidth) * height / width)));
    Cell cell;
    cell.caption = caption;
    cell.rgba.resize(static_cast<std::size_t>(_cellWidth) * _pictureHeight * 4);
    // Box filter: each cell pixel averages the source pixels it covers.
    for (int y = 0; y < _pictureHeight; ++y) {
        // y0 + 1 keeps the span at least one row high when the source is smaller than the cell, so
        // n below cannot be zero.
        const int y0 = y * height / _pictureHeight, y1 = std::max(y0 + 1, (y + 1) * height / _pictureHeight);
        for (int x = 0; x < _cellWidth; ++x) {
            const int x0 = x * width / _cellWidth, x1 = std::max(x0 + 1, (x + 1) * width / _cellWidth);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += rgba[(static_cast<std::size_t>(sy) * width + sx) * 4 + c];
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            uint8_t* out = &cell.rgba[(static_cast<std::size_t>(y) * _cellWidth + x) * 4];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(sum[c] / n);
            out[3] = 255;
        }
    }
    _cells.push_back(std::move(cell));
}

bool ContactSheet::save(const std::string& path) const {
    if (_cells.empty()) return false;
    // Ten cells: the root 3.16 rounds up to 4 columns, and (10 + 3) / 4 gives 3 rows, the last
    // part filled.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(_cells.size()))));
    const int rows = static_cast<int>((_cells.size() + columns - 1) / columns);
    const int cellW = _cellWidth + GAP, cellH = _pictureHeight + CAPTION_HEIGHT + GAP;
    const int width = columns * cellW + GAP, height = rows * cellH + GAP;
    std::vector<uint8_t> sheet(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 3; i < sheet.size(); i += 4) {
        sheet[i - 3] = sheet[i - 2] = sheet[i - 1] = 40;
        sheet[i] = 255;
    }
    stage::FontDefinition font;
    font.fontSize = 15;
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        const int left = GAP + static_cast<int>(i % columns) * cellW;
        const int top = GAP + static_cast<int>(i / columns) * cellH;
        const Cell& cell = _cells[i];
        for (int y = 0; y < _pictureHeight; ++y)
            std::copy_n(&cell.rgba[static_cast<std::size_t>(y) * _cellWidth * 4], _cellWidth * 4,
                        &sheet[(static_cast<std::size_t>(top + y) * width + left) * 4]);
        stage::TextRasterizer::Bitmap text;
        // A caption that cannot be drawn leaves its picture in place.
        if (!stage::TextRasterizer::getInstance()->render(cell.caption, font, text)) continue;
        const int textTop = top + _pictureHeight + (CAPTION_HEIGHT - text.height) / 2;
        for (int y = 0; y < text.height; ++y) {
            const int sy = textTop + y;
            if (sy < 0 || sy >= height) continue;
            for (int x = 0; x < std::min(text.width, _cellWidth); ++x) {
                const uint8_t a = text.alpha[static_cast<std::size_t>(y) * text.width + x];
                uint8_t* p = &sheet[(static_cast<std::size_t>(sy) * width + left + x) * 4];
                // Blends towards white by coverage: over the grey 40, a = 128 gives 40 + 215 * 128
                // / 255 = 147.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>(p[c] + (255 - p[c]) * a / 255);
            }
        }
    }
    return stage::Image::savePNG(path, sheet.data(), width, height, true);
}
