#pragma once
// The book tour: one touch script for the whole book, assembled in the book description's order
// from tour files (FOLDER/<chapter>.tour, made of `page CHAPTER N` blocks). A page without a block
// gets the default one: a shot at +0.5 s and a left swipe at +1 s.

#include <string>
#include <vector>

struct TourPage {
    std::string chapter; // lower case, as the scene paths name it
    int page = 0;
    int pages = 0; // pages in its chapter
};

class Tour {
public:
    // The pages of a book description, in reading order; empty (with the reason) when it cannot
    // be read.
    static std::vector<TourPage> pagesOf(const std::string& bookDescriptionPath, std::string& error);
    // The script for those pages from the tour files in `folder` (a missing file gives default
    // blocks). False with a message naming the file and line for a block of a page the book does
    // not have, a page given twice, or a line outside a block.
    static bool assemble(const std::vector<TourPage>& pages, const std::string& folder, std::string& script,
                         std::string& error);
    static std::string defaultBlock(const TourPage& page);
};
