#pragma once
// The whole book at a glance: pictures of the pages in reading order, shrunk into a grid, each
// captioned (its chapter and page), written as one PNG.

#include <cstdint>
#include <string>
#include <vector>

class ContactSheet {
public:
    // Each cell is `cellWidth` wide; its height follows the first picture's shape.
    explicit ContactSheet(int cellWidth = 192) : _cellWidth(cellWidth) {}

    // RGBA rows from the top.
    void add(const std::vector<uint8_t>& rgba, int width, int height, const std::string& caption);
    std::size_t size() const { return _cells.size(); }
    bool save(const std::string& path) const;

private:
    struct Cell {
        std::vector<uint8_t> rgba; // cellWidth x pictureHeight
        std::string caption;
    };
    int _cellWidth;
    int _pictureHeight = 0;
    std::vector<Cell> _cells;
};
