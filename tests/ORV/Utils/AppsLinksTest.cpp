/*
 * Checks how ORVAppsLinks::getLink turns a key into a store link taken from ORVAppsLinks.plist.
 * Each test writes its own plist through the Harness and compares the returned string, where an
 * empty one means no link. BookFixture supplies the open book, whose name decides which key also
 * gets the reading position added to its link. The first test moves the book to a known chapter
 * and page before asking for links.
 */
#include "../Fixtures/BookFixture.h"
#include "Utils/ORVAppsLinks.h"

#include <gtest/gtest.h>

using stage::Value;
using stage::testing::Harness;

namespace {
// Besides plain links the file holds a key with a capital, a key with the "_android" ending and a
// value that is not a string, one for each special case in the table below.
void writeLinks(const Harness& h) {
    orvtest::writePlist(h, "ORVAppsLinks.plist",
                        {{"zandu3", Value("https://store.example/zandu3")},
                         {"zandu1", Value("https://store.example/zandu1")},
                         {"Mixed", Value("https://store.example/mixed")},
                         {"all_android", Value("https://store.example/all")},
                         {"number", Value(7)}});
}
} // namespace

TEST(ORVAppsLinks, LinksByKey) {
    Harness h;
    writeLinks(h);
    orvtest::BookFixture book(h);
    // Together with page 27 this gives the "valdemar_27" at the end of the link for the book's own
    // key.
    book->setCurrentChapter(2);
    book->setCurrentPage(27);
    struct Case {
        std::string key, link;
    };
    // The key is lowered before the lookup, so "ZANDU1" finds "zandu1", and "All" becomes "all",
    // which is answered from "all_android". Only the book's own key, "zandu3", gets the pid and
    // position query.
    for (const Case& c : std::vector<Case>{
             {"zandu1", "https://store.example/zandu1"},
             {"ZANDU1", "https://store.example/zandu1"},
             {"all", "https://store.example/all"},
             {"All", "https://store.example/all"},
             {"zandu3", "https://store.example/zandu3?pid=zandu3_Ad&c=valdemar_27"},
             {"Zandu3", "https://store.example/zandu3?pid=zandu3_Ad&c=valdemar_27"},
             {"unknown", ""},
             {"mixed", ""}, // the file's keys are lower case; a capitalised one is never found
             {"number", ""},
         })
        EXPECT_EQ(ORVAppsLinks::getLink(c.key), c.link) << c.key;
}

TEST(ORVAppsLinks, TheBooksOwnKeyWithoutALinkGivesNothing) {
    Harness h;
    orvtest::writePlist(h, "ORVAppsLinks.plist", {{"zandu1", Value("https://store.example/zandu1")}});
    orvtest::BookFixture book(h);
    // The query is not returned by itself when there is no link to attach it to.
    EXPECT_EQ(ORVAppsLinks::getLink("zandu3"), "");
}

TEST(ORVAppsLinks, ABookNameWithCapitalsNeverGetsThePosition) {
    Harness h;
    orvtest::writePlist(h, "ORVAppsLinks.plist", {{"zandu3", Value("https://store.example/zandu3")}});
    orvtest::BookFixture book(h, "Zandu3");
    // The lowered key finds the link, but it no longer equals the book name "Zandu3", so the link
    // comes back without the query.
    EXPECT_EQ(ORVAppsLinks::getLink("Zandu3"), "https://store.example/zandu3");
}

TEST(ORVAppsLinks, TheFileIsReadAgainOnEveryCall) {
    Harness h;
    orvtest::writePlist(h, "ORVAppsLinks.plist", {{"zandu1", Value("https://a.example/")}});
    EXPECT_EQ(ORVAppsLinks::getLink("zandu1"), "https://a.example/");
    // The same path is overwritten between the two calls; a link remembered from the first would
    // show up here as the old address.
    orvtest::writePlist(h, "ORVAppsLinks.plist", {{"zandu1", Value("https://b.example/")}});
    EXPECT_EQ(ORVAppsLinks::getLink("zandu1"), "https://b.example/");
}
