/*
 * Builds a small book description, writes it as property lists under the harness's resource root
 * and makes the resulting model the current book. BookFixture ties the steps together: the files
 * must be on disk before the model is created, and the model must exist before it is set as
 * current. The harness has to be there first, because it supplies the root.
 */
#pragma once
// A small book on disk for tests of the book's services: its description, links and labels written
// into the harness's resource root, and the book model read from them.

#include "Model/ORVBookModel.h"
#include "Model/ORVCurrentBook.h"
#include "stage/io/FileUtils.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

struct ChapterFixture {
    std::string name;
    int pages;
};

// Nests the values as chapters, then pages. {"cover", 2} becomes a map with ChapterName "cover"
// and a Pages list of two like entries, and a chapter of 0 pages keeps an empty list. Chapters and
// languages stay in the order given.
inline stage::ValueMap bookDescription(const std::string& bookName,
                                       const std::vector<ChapterFixture>& chapters,
                                       const std::vector<std::string>& languages) {
    using stage::Value;
    stage::ValueVector list;
    for (const auto& c : chapters) {
        stage::ValueVector pages;
        for (int p = 0; p < c.pages; ++p)
            pages.push_back(Value(stage::ValueMap{
                {"TrackName", Value("")}, {"TrackNumber", Value(0.0f)}, {"Audio", Value(1)}}));
        list.push_back(Value(stage::ValueMap{{"ChapterName", Value(c.name)}, {"Pages", Value(pages)}}));
    }
    stage::ValueVector codes;
    for (const auto& l : languages)
        codes.push_back(Value(l));
    return {{"Chapters", Value(list)},
            {"Settings", Value(stage::ValueMap{{"BookName", Value(bookName)}, {"Languages", Value(codes)}})}};
}

// Returns void because ASSERT_TRUE needs that. A failed write ends only this helper, so the caller
// goes on with the test already marked as failed.
inline void writePlist(const stage::testing::Harness& h, const std::string& relative,
                       const stage::ValueMap& map) {
    const std::string path = h.resourceRoot() + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeValueMapToFile(map, path));
    // Drops remembered file lookups, so that a path asked for before the file was written is
    // looked up afresh.
    stage::FileUtils::getInstance()->purgeCachedEntries();
}

// Owns the model and makes it the current book for as long as it lives.
class BookFixture {
public:
    BookFixture(const stage::testing::Harness& h, const std::string& bookName = "zandu3",
                std::vector<std::string> languages = {"en", "es"},
                std::vector<ChapterFixture> chapters = {{"cover", 2}, {"valdemar", 27}}) {
        const stage::ValueMap description = bookDescription(bookName, chapters, languages);
        // Both device variants get the same content, so the book is the same whichever of them is
        // read.
        writePlist(h, "Plist/BookModel-ipad.plist", description);
        writePlist(h, "Plist/BookModel-iphone.plist", description);
        model.reset(ORVBookModel::create());
        ORVCurrentBook::set(model.get());
    }
    // This body runs before the model member is destroyed, so the current book is never left
    // pointing at a freed model.
    ~BookFixture() { ORVCurrentBook::set(nullptr); }
    // A copy would clear the current book when it died, while the first fixture was still in use.
    BookFixture(const BookFixture&) = delete;
    BookFixture& operator=(const BookFixture&) = delete;

    ORVBookModel* operator->() const { return model.get(); }
    ORVBookModel* get() const { return model.get(); }

private:
    std::unique_ptr<ORVBookModel> model;
};

} // namespace orvtest
