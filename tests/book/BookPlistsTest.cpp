// The property lists of the demo book: both book descriptions, the label strings and the app links.

#include "BookReader.h"

#include <gtest/gtest.h>

#include <map>

using namespace booktest;

namespace {

// Each name is spliced into "Plist/BookModel-" + device + ".plist" and is also a key of both
// expected tables below. A new device therefore needs an entry in each table, or at() throws
// std::out_of_range.
const std::vector<std::string> devices{"ipad", "iphone"};
// The order matters: the description test compares the book's list with this one index by index,
// while the label test uses the same strings as dictionary keys.
const std::vector<std::string> languages{"en", "es"};

// Returns -1 for a missing node and for a node of another type, so a number stored as an integer
// fails the lower bound of 0 just as an absent one does.
double real(plist_t node) {
    double v = -1;
    if (node && plist_get_node_type(node) == PLIST_REAL) plist_get_real_val(node, &v);
    return v;
}

// The counterpart of real() for whole numbers. A missing node or another type gives -1, which
// falls outside the range 1 to 9 that the pages are held to.
long integer(plist_t node) {
    uint64_t v = 0;
    if (!node || plist_get_node_type(node) != PLIST_UINT) return -1;
    plist_get_uint_val(node, &v);
    return static_cast<long>(v);
}

} // namespace

// Walks each device's description from settings to chapters to pages and compares it with the
// table. The ASSERT lines guard the indexing and node reads after them. A failed one leaves the
// whole test, so the second device is then not looked at.
TEST(BookDescription, ChaptersPagesAndSettings) {
    // The inner list is a vector of pairs and not a map because chapters are matched by position,
    // so their order in the book is checked as well as their page counts.
    const std::map<std::string, std::vector<std::pair<std::string, int>>> expected{
        {"ipad",
         {{"cover", 2},
          {"alone", 5},
          {"dorado", 5},
          {"amontillado", 24},
          {"valdemar", 27},
          {"credits", 2},
          {"sketchbook", 16}}},
        {"iphone",
         {{"cover", 2},
          {"alone", 5},
          {"dorado", 5},
          {"amontillado", 33},
          {"valdemar", 44},
          {"credits", 2},
          {"sketchbook", 16}}},
    };
    for (const std::string& device : devices) {
        SCOPED_TRACE(device);
        PlistFile desc("Plist/BookModel-" + device + ".plist");
        ASSERT_NE(desc.root(), nullptr);
        plist_t settings = item(desc.root(), "Settings");
        // Lower case: the app links add the position suffix only to the key equal to the book name.
        EXPECT_EQ(plistString(item(settings, "BookName")), "zandu3");
        plist_t langs = item(settings, "Languages");
        // count() gives 0 for a missing or non-array node, so this catches an absent list too. It
        // must come before the loop, which indexes languages with the positions of the plist
        // array.
        ASSERT_EQ(count(langs), languages.size());
        for (uint32_t i = 0; i < count(langs); ++i)
            EXPECT_EQ(plistString(plist_array_get_item(langs, i)), languages[i]);

        plist_t chapters = item(desc.root(), "Chapters");
        const auto& want = expected.at(device);
        // Equal sizes are required before want[c] is read below, since the loop runs over the
        // chapters of the file and not over the table.
        ASSERT_EQ(count(chapters), want.size());
        for (uint32_t c = 0; c < count(chapters); ++c) {
            plist_t chapter = plist_array_get_item(chapters, c);
            EXPECT_EQ(plistString(item(chapter, "ChapterName")), want[c].first);
            plist_t pages = item(chapter, "Pages");
            ASSERT_EQ(count(pages), static_cast<uint32_t>(want[c].second)) << want[c].first;
            for (uint32_t p = 0; p < count(pages); ++p) {
                plist_t page = plist_array_get_item(pages, p);
                SCOPED_TRACE(want[c].first + " page " + std::to_string(p + 1));
                // plistString() returns an empty string for a missing node as well as for an empty
                // one, and empty is the expected track of most chapters. The null and type checks
                // tell these cases apart.
                ASSERT_NE(item(page, "TrackName"), nullptr);
                EXPECT_EQ(plist_get_node_type(item(page, "TrackName")), PLIST_STRING);
                EXPECT_GE(real(item(page, "TrackNumber")), 0.0);
                // The range of 1 to 9 also keeps every value at one digit, which MusicOfEveryPage
                // relies on when it joins the values into a string with one character a page.
                const long audio = integer(item(page, "Audio"));
                EXPECT_GE(audio, 1);
                EXPECT_LE(audio, 9);
                const std::string track = plistString(item(page, "TrackName"));
                EXPECT_EQ(track, want[c].first == "amontillado" ? "track_amontillado" : "");
            }
        }
    }
}

// The music of every page, one digit a page: "Audio" (the "track" value) and, for amontillado, the
// "TrackNumber" of its layer. Amontillado 18-23 (phone 21-32) keep the chained layer 6 that page 17 turns
// on, since the manager sets the layer again at every page.
TEST(BookDescription, MusicOfEveryPage) {
    // Repeats a digit for a run of pages. On the iPad, amontillado's audio is 7 fours, 16 fives
    // and a six, which makes 24 characters for its 24 pages.
    auto times = [](char c, int n) { return std::string(static_cast<size_t>(n), c); };
    const std::map<std::string, std::map<std::string, std::pair<std::string, std::string>>> expected{
        {"ipad",
         {{"cover", {"11", "00"}},
          {"alone", {"22222", "00000"}},
          {"dorado", {"33333", "00000"}},
          {"amontillado", {times('4', 7) + times('5', 16) + "6", "111111122223333346666667"}},
          {"valdemar", {times('7', 26) + "8", times('0', 27)}},
          {"credits", {"11", "00"}},
          {"sketchbook", {times('9', 16), times('0', 16)}}}},
        {"iphone",
         {{"cover", {"11", "00"}},
          {"alone", {"22222", "00000"}},
          {"dorado", {"33333", "00000"}},
          {"amontillado",
           {times('4', 9) + times('5', 23) + "6", times('1', 9) + "2222333333" + "4" + times('6', 12) + "7"}},
          {"valdemar", {times('7', 43) + "8", times('0', 44)}},
          {"credits", {"11", "00"}},
          {"sketchbook", {times('9', 16), times('0', 16)}}}},
    };
    // Builds two strings a chapter, one digit a page, so that one comparison covers the chapter
    // and the position of a differing character gives the page: index 16 is page 17.
    for (const std::string& device : devices) {
        PlistFile desc("Plist/BookModel-" + device + ".plist");
        plist_t chapters = item(desc.root(), "Chapters");
        for (uint32_t c = 0; c < count(chapters); ++c) {
            plist_t chapter = plist_array_get_item(chapters, c);
            const std::string name = plistString(item(chapter, "ChapterName"));
            std::string audio, layer;
            plist_t pages = item(chapter, "Pages");
            for (uint32_t p = 0; p < count(pages); ++p) {
                plist_t page = plist_array_get_item(pages, p);
                // A missing or wrongly typed value adds "-1", two characters, so the string can no
                // longer match the expected one.
                audio += std::to_string(integer(item(page, "Audio")));
                // TrackNumber is stored as a real, so it is cut to a whole number first: 6.0 adds
                // "6" and not "6.000000".
                layer += std::to_string(static_cast<long>(real(item(page, "TrackNumber"))));
            }
            // The chapter name is looked up exactly as the file spells it, without the
            // lower-casing that pagesOf() does. A name that is not in the table throws and so
            // fails the test.
            const auto& want = expected.at(device).at(name);
            EXPECT_EQ(audio, want.first) << device << " " << name << " \"Audio\"";
            EXPECT_EQ(layer, want.second) << device << " " << name << " \"TrackNumber\"";
        }
    }
}

// The totals are the sums of the chapter counts above: 2+5+5+24+27+2+16 is 81 and 2+5+5+33+44+2+16
// is 107. A change to a chapter's length has to be made in both places.
TEST(BookDescription, PageCountsPerDevice) {
    EXPECT_EQ(pagesOf("ipad").size(), 81u);
    EXPECT_EQ(pagesOf("iphone").size(), 107u);
}

TEST(LabelStrings, EveryKeyInEveryLanguage) {
    PlistFile labels("Plist/LabelStrings.plist");
    ASSERT_NE(labels.root(), nullptr);
    const char* keys[] = {"cover",
                          "alone",
                          "dorado",
                          "amontillado",
                          "valdemar",
                          "credits",
                          "sketchbook",
                          "languages",
                          "ost",
                          "music",
                          "share",
                          "contact",
                          "moreApps",
                          "ratingTitle",
                          "ratingMessage",
                          "alertNO",
                          "alertOK",
                          "askYourParents",
                          "socialShare-Download"};
    for (const char* key : keys) {
        plist_t entry = item(labels.root(), key);
        // Stops at the first absent key, while the checks on the languages below carry on and
        // report each empty or missing text.
        ASSERT_NE(entry, nullptr) << key;
        for (const std::string& lang : languages)
            EXPECT_FALSE(plistString(item(entry, lang.c_str())).empty()) << key << " " << lang;
    }
    // The share text is a list of alternatives, each in every language.
    plist_t share = item(labels.root(), "socialShare-Text");
    // The exact count makes a missing or non-array list fail here, where the loop below would
    // simply not run.
    ASSERT_EQ(count(share), 2u);
    for (uint32_t i = 0; i < count(share); ++i)
        for (const std::string& lang : languages)
            EXPECT_FALSE(plistString(item(plist_array_get_item(share, i), lang.c_str())).empty())
                << i << " " << lang;
}

TEST(AppsLinks, KeysAreLowerCaseStoreLinks) {
    PlistFile links("ORVAppsLinks.plist");
    ASSERT_NE(links.root(), nullptr);
    for (const char* key : {"zandu3", "zandu1", "zandu2", "all_android"}) {
        const std::string link = plistString(item(links.root(), key));
        // rfind with position 0 can match only at the start, so 0 means the link begins with the
        // scheme. A missing key reads as an empty string, gives npos and fails.
        EXPECT_EQ(link.rfind("https://", 0), 0u) << key << " = " << link;
        EXPECT_EQ(link.find('?'), std::string::npos) << "the position suffix is added by the code";
    }
}
