/*
 * Checks how the book model starts, repairs and stores the reader's position, picks a language and
 * reads track settings. Each test creates a Harness, writes a book description into its resource
 * folder, sets stored values where it needs them and then builds a model, which reads both. That
 * order matters, because the model takes its starting state when it is created. The stored values
 * are shared through the UserDefault singleton, so tests can look there for what the model wrote.
 * Chapters and pages count from 1.
 */
#include "Model/ORVBookModel.h"
#include "stage/core/Application.h"
#include "stage/io/FileUtils.h"
#include "stage/io/PropertyList.h"
#include "stage/io/UserDefault.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace stage;
using stage::testing::Harness;

namespace {
// A book description: chapters given as (name, [(trackName, trackNumber, audio)...]).
struct PageEntry {
    // An empty name makes the model fall back to the chapter's name and leave trackNumber unread.
    std::string trackName;
    float trackNumber;
    int audio;
};
struct ChapterEntry {
    std::string name;
    std::vector<PageEntry> pages;
};

// The device becomes part of the file name: the default gives BookModel-ipad.plist.
void writeBook(const Harness& h, const std::vector<ChapterEntry>& chapters, std::vector<std::string> languages = {"en", "es"},
               const std::string& device = "ipad") {
    ValueVector list;
    for (const auto& c : chapters) {
        ValueVector pages;
        for (const auto& p : c.pages)
            pages.push_back(Value(ValueMap{{"TrackName", Value(p.trackName)},
                                           {"TrackNumber", Value(p.trackNumber)},
                                           {"Audio", Value(p.audio)}}));
        list.push_back(Value(ValueMap{{"ChapterName", Value(c.name)}, {"Pages", Value(pages)}}));
    }
    ValueVector codes;
    for (const auto& l : languages) codes.push_back(Value(l));
    ValueMap book{{"Chapters", Value(list)},
                  {"Settings", Value(ValueMap{{"BookName", Value("zandu3")}, {"Languages", Value(codes)}})}};
    // The writer needs the Plist folder in place. The root must end in a slash, since the names
    // are joined straight onto it.
    std::filesystem::create_directories(h.resourceRoot() + "Plist");
    // A failed ASSERT leaves just this function, which must return void for that; the calling test
    // goes on.
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(book, h.resourceRoot() + "Plist/BookModel-" + device + ".plist"));
}

// The chapters have 2, 3 and 1 pages, so a page number can be valid in one and too high in
// another. The 9 beside the empty track name is there to show that it is not taken over. The mixed
// case in "Cover" and "track_Amontillado" shows that names come back in lower case.
const std::vector<ChapterEntry> threeChapters = {
    {"Cover", {{"", 0, 1}, {"", 0, 1}}},
    {"amontillado", {{"track_Amontillado", 2, 4}, {"", 9, 5}, {"track_amontillado", 3, 5}}},
    {"valdemar", {{"", 0, 7}}},
};

// Every call builds a new model from the files and stored values of that moment, and the
// unique_ptr deletes it at the end of the test.
std::unique_ptr<ORVBookModel> model() { return std::unique_ptr<ORVBookModel>(ORVBookModel::create()); }
UserDefault* stored() { return UserDefault::getInstance(); }
} // namespace

TEST(BookModel, FirstStartStoresTheDefaultsAndStartsAtTheBeginning) {
    Harness h;
    writeBook(h, threeChapters);
    auto m = model();
    EXPECT_EQ(m->getCurrentChapter(), 1);
    EXPECT_EQ(m->getCurrentPage(), 1);
    EXPECT_EQ(m->getCurrentChapterName(), "cover");
    EXPECT_EQ(m->getNumberOfChapters(), 3);
    EXPECT_EQ(m->getBookName(), "zandu3");
    EXPECT_EQ(m->getLanguage(), "en");
    // The default for the session counter is 1; the tests that store another value first show when
    // it is kept.
    EXPECT_EQ(stored()->getIntegerForKey("counterSession"), 1);
    EXPECT_TRUE(stored()->getBoolForKey("swipe"));
    EXPECT_TRUE(stored()->getBoolForKey("music"));
    EXPECT_TRUE(stored()->getBoolForKey("playingFX"));
    EXPECT_TRUE(m->getOptIsMusicEnabled());
    EXPECT_TRUE(h.logs().contains("Model Initialized"));
}

TEST(BookModel, StoredPositionsAreRepairedOrKept) {
    struct Case {
        int chapter, page;
        int expectChapter, expectPage;
        bool chapterLogged, pageLogged;
    };
    // The chapter is repaired first and the page is then checked against the repaired chapter. 4/2
    // becomes 1/2 because chapter 1 has two pages, while -1/3 becomes 1/1. Chapter 0 is not
    // listed, as it counts as a first start.
    const Case cases[] = {
        {2, 3, 2, 3, false, false},
        {4, 2, 1, 2, true, false},   // chapter past the end; page 2 fits chapter 1
        {-1, 3, 1, 1, true, true},   // page 3 does not fit chapter 1
        {2, 4, 2, 1, false, true},
        {2, 0, 2, 1, false, true},
    };
    for (const Case& c : cases) {
        Harness h;
        writeBook(h, threeChapters);
        stored()->setIntegerForKey("currentChapter", c.chapter);
        stored()->setIntegerForKey("currentPage", c.page);
        stored()->setIntegerForKey("counterSession", 7);
        auto m = model();
        SCOPED_TRACE(std::to_string(c.chapter) + "/" + std::to_string(c.page));
        EXPECT_EQ(m->getCurrentChapter(), c.expectChapter);
        EXPECT_EQ(m->getCurrentPage(), c.expectPage);
        // The repaired values must be written back as well, or the next start would have to repair
        // them again.
        EXPECT_EQ(stored()->getIntegerForKey("currentChapter"), c.expectChapter);
        EXPECT_EQ(stored()->getIntegerForKey("currentPage"), c.expectPage);
        // Compared with a flag, so a message that appears without a repair fails the case too.
        EXPECT_EQ(h.logs().contains("‼️Chapter was out of limits, restarted to first Chapter of book"), c.chapterLogged);
        EXPECT_EQ(h.logs().contains("‼️Page was out of limits, restarted to first page of chapter"), c.pageLogged);
        // Loading does not count a session: the stored 7 stays 7.
        EXPECT_EQ(m->getCounterSession(), 7);
    }
}

TEST(BookModel, TrackSettingsFollowThePage) {
    Harness h;
    writeBook(h, threeChapters);
    auto m = model();
    m->setCurrentChapter(2);
    m->setCurrentPage(1);
    EXPECT_EQ(m->getCurrentTrackName(), "track_amontillado");
    EXPECT_FLOAT_EQ(m->getCurrentTrackNumber(), 2);
    EXPECT_EQ(m->getCurrentAudio(), 4);
    // "" names the chapter and keeps the number of the page read before; Audio is still read.
    m->setCurrentPage(2);
    EXPECT_EQ(m->getCurrentTrackName(), "amontillado");
    EXPECT_FLOAT_EQ(m->getCurrentTrackNumber(), 2);
    EXPECT_EQ(m->getCurrentAudio(), 5);
    // setCurrentChapter alone leaves the page and the tracks.
    m->setCurrentChapter(3);
    EXPECT_EQ(m->getCurrentPage(), 2);
    EXPECT_EQ(m->getCurrentAudio(), 5);
    EXPECT_EQ(m->getCurrentChapterName(), "valdemar");
}

TEST(BookModel, APositionChangeIsStoredWhole) {
    Harness h;
    writeBook(h, threeChapters);
    auto m = model();
    // Sets chapter and page in one call and refreshes the track settings too, unlike
    // setCurrentChapter alone.
    m->setCurrentPosition(2, 3);
    EXPECT_EQ(m->getCurrentChapterName(), "amontillado");
    EXPECT_EQ(m->getCurrentChapterTotalPages(), 3);
    EXPECT_EQ(m->getCurrentTrackName(), "track_amontillado");
    EXPECT_FLOAT_EQ(m->getCurrentTrackNumber(), 3);
    EXPECT_EQ(m->getCurrentAudio(), 5);
    // Drops the values held in memory, so the second model sees what was really saved.
    UserDefault::destroyInstance();
    auto again = model();
    EXPECT_EQ(again->getCurrentChapter(), 2);
    EXPECT_EQ(again->getCurrentPage(), 3);
}

TEST(BookModel, LanguageSelection) {
    struct Case {
        std::string stored, system;
        std::string expected;
    };
    const Case cases[] = {
        {"", "es_ES.UTF-8", "es"},
        {"", "fr_FR.UTF-8", "en"},   // not in the book: "en"
        {"de", "es_ES.UTF-8", "de"}, // stored wins, listed or not
        {"../x", "es_ES.UTF-8", "es"}, // not a plain code: ignored
    };
    for (const Case& c : cases) {
        Harness h;
        writeBook(h, threeChapters);
        // An empty entry leaves the key unset, which lets the system language decide.
        if (!c.stored.empty()) stored()->setStringForKey("language", c.stored);
        // Must come before the model is built, because the language is chosen then. "es_ES.UTF-8"
        // gives "es".
        Application::setLanguageCodeOverride(c.system);
        auto m = model();
        EXPECT_EQ(m->getLanguage(), c.expected) << c.stored << " / " << c.system;
        // The choice is stored as well, so the unusable "../x" is replaced by "es".
        EXPECT_EQ(stored()->getStringForKey("language"), c.expected);
    }
}

TEST(BookModel, LanguagePositions) {
    Harness h;
    writeBook(h, threeChapters);
    auto m = model();
    // Positions count from 0 in the book's list {"en", "es"}; a code that is not listed gives -1.
    EXPECT_EQ(m->getLanguagePosition("es"), 1);
    EXPECT_EQ(m->getLanguagePosition("fr"), -1);
}

TEST(BookModel, ABookWithoutChaptersOrPagesIsSafe) {
    {
        // The block ends this harness and its model before the second book gets a harness of its
        // own.
        Harness h;
        writeBook(h, {});
        auto m = model();
        EXPECT_EQ(m->getNumberOfChapters(), 0);
        EXPECT_EQ(m->getCurrentChapterName(), "");
        // Chapter numbers outside the book, above or below, give an empty name and a count of 0.
        EXPECT_EQ(m->nameOfChapter(5), "");
        EXPECT_EQ(m->countPagesInChapter(-1), 0);
    }
    Harness h;
    writeBook(h, {{"empty", {}}});
    auto m = model();
    EXPECT_EQ(m->getCurrentChapterTotalPages(), 0);
    EXPECT_EQ(m->getCurrentAudio(), 0);
}

TEST(BookModel, AStoredChapterOfZeroCountsAsAFirstStart) {
    Harness h;
    writeBook(h, threeChapters);
    stored()->setIntegerForKey("currentChapter", 0);
    // Page 2 would fit chapter 1, but a first start resets everything together: the page goes to
    // 1, the session counter from 5 to 1 and music back on.
    stored()->setIntegerForKey("currentPage", 2);
    stored()->setIntegerForKey("counterSession", 5);
    stored()->setBoolForKey("music", false);
    auto m = model();
    EXPECT_EQ(m->getCurrentChapter(), 1);
    EXPECT_EQ(m->getCurrentPage(), 1);
    EXPECT_EQ(m->getCounterSession(), 1);
    EXPECT_TRUE(m->getOptIsMusicEnabled());
}
