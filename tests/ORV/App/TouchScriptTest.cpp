/*
 * Checks the touch script parser and player, the tour that assembles scripts from per-chapter
 * files, and the command-line options. The player tests parse a text, then step a simulated clock
 * through Player::run() with a chosen page on screen; the script's advance() hands out the events
 * due at each frame, and the tests compare their kinds, times and points. The page passed in
 * matters as much as the time, since blocks wait for their page and a wrong one stops the script.
 */
#include "TouchScript.h"
#include "BookRunner.h"
#include "Tour.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Kind = ScriptEvent::Kind;

namespace {
const stage::Size VISIBLE(1000, 2000);

// Steps the script at 60 frames a second from `from` to `to`, with `shown` on screen, and gathers
// what it hands out together with the time of each event.
struct Player {
    TouchScript script;
    // Runs on across calls to run(), so a test can change the page shown without restarting the
    // clock.
    double now = 0;
    std::vector<std::pair<double, ScriptEvent>> events;

    void run(double until, const ShownPage& shown) {
        // The small margin lets the frame at until itself play despite rounding in the summed
        // steps. Afterwards now is already one frame past it: run(1.0) ends near 1.0167.
        for (; now <= until + 1e-9; now += 1.0 / 60)
            for (const ScriptEvent& e : script.advance(now, shown, stage::Vec2(0, 0), VISIBLE))
                events.emplace_back(now, e);
    }
    std::vector<std::pair<double, ScriptEvent>> of(Kind kind) const {
        std::vector<std::pair<double, ScriptEvent>> out;
        for (const auto& e : events)
            if (e.second.kind == kind) out.push_back(e);
        return out;
    }
};

// Their addresses alone matter, as the identities of two different pages.
int pageA, pageB;
const ShownPage NOTHING{};
const ShownPage COVER1{&pageA, true, "cover", 1};
const ShownPage ALONE1{&pageB, true, "alone", 1};
} // namespace

TEST(TouchScript, RawLinesBeforeAnyPageCountFromTheStart) {
    Player p;
    std::string error;
    ASSERT_TRUE(
        p.script.parse("# a swipe\nat 1.5 down 100 200\n\nat 1.6 move 50 200\nat 1.7 up 10 200\n", error));
    p.run(1.0, NOTHING);
    EXPECT_TRUE(p.events.empty());
    p.run(2.0, NOTHING);
    ASSERT_EQ(p.events.size(), 3u);
    EXPECT_EQ(p.events[0].second.kind, Kind::Down);
    EXPECT_NEAR(p.events[0].first, 1.5, 1.0 / 60);
    EXPECT_EQ(p.events[1].second.point, stage::Vec2(50, 200));
    EXPECT_TRUE(p.script.finished());
    EXPECT_FALSE(p.script.failed());
}

TEST(TouchScript, MalformedLinesAreRefusedWithTheirNumber) {
    for (const char* bad : {"at 1 poke 1 2",
                            "at x down 1 2",
                            "down 1 2",
                            "at 1 down 1",
                            "at 1 down 1 2 3",
                            "at -1 up 1 2",
                            "at 1 swipe up",
                            "at 1 swipe left 3 4",
                            "at 1 drag 1 2 3 4 0",
                            "at 1 drag 1 2 3 4",
                            "at 1 shot ../x",
                            "at 1 shot a/b",
                            "at 1 shot a differs",
                            "at 1 shot a differs b 1 2",
                            "at 1 shot a same b",
                            "at 1 tilt 1",
                            "page cover",
                            "page cover 0",
                            "page cover 1 2",
                            "at nan tap 1 2"}) {
        // The comment line in front puts the bad line second, which shows that comments count in
        // the numbering.
        TouchScript s;
        std::string error;
        EXPECT_FALSE(s.parse(std::string("# first\n") + bad, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << bad << ": " << error;
    }
    TouchScript s;
    std::string error;
    // The accepted forms next to the refused ones: a dot inside a shot name, differs with a whole
    // rectangle or none, a swipe with one number.
    EXPECT_TRUE(s.parse("page cover 1\nat 1 shot a.1 differs b 0 0 10 10\nat 2 shot c differs b\n"
                        "at 3 swipe right 400\nat 4 tilt -1 0.5\n",
                        error))
        << error;
}

TEST(TouchScript, ABlockPlaysFromItsPageEntryWithTapsDragsSwipesShotsAndTilts) {
    Player p;
    std::string error;
    ASSERT_TRUE(p.script.parse("page cover 1\n"
                               "at 0.5 shot entry\n"
                               "at 1 tap 100 200\n"
                               "at 2 drag 0 0 300 0 1\n"
                               "at 3.5 tilt 0.5 -1\n"
                               "at 4 swipe left\n",
                               error));
    // Nothing while no page has entered, or while it still enters.
    p.run(3, NOTHING);
    p.run(4, ShownPage{&pageA, false, "cover", 1});
    EXPECT_TRUE(p.events.empty());
    // now is the first frame that will show the entered page, so block times count from here: the
    // shot at 0.5 comes 30 frames later.
    const double entry = p.now;
    p.run(entry + 5, COVER1);
    EXPECT_TRUE(p.script.finished());
    EXPECT_EQ(p.script.takeNotes(), std::vector<std::string>{"touch script line 1: page cover 1"});

    auto shots = p.of(Kind::Shot);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].second.name, "entry");
    EXPECT_NEAR(shots[0].first - entry, 0.5, 1e-6);

    auto downs = p.of(Kind::Down), ups = p.of(Kind::Up), moves = p.of(Kind::Move);
    ASSERT_EQ(downs.size(), 3u);
    ASSERT_EQ(ups.size(), 3u);
    // The tap: a release 0.05 s after the press, in place, with no move between.
    EXPECT_EQ(downs[0].second.point, stage::Vec2(100, 200));
    EXPECT_NEAR(ups[0].first - downs[0].first, 0.05, 1.0 / 60);
    EXPECT_EQ(ups[0].second.point, stage::Vec2(100, 200));
    // The drag: a move every frame for 1 s, ending on its target.
    int dragMoves = 0;
    // Counts the moves after the press up to the release: 1 s at 60 frames a second gives 60, give
    // or take one for rounding.
    for (const auto& m : moves)
        if (m.first > downs[1].first && m.first <= ups[1].first) ++dragMoves;
    EXPECT_NEAR(dragMoves, 60, 1);
    EXPECT_NEAR(ups[1].first - downs[1].first, 1.0, 1e-6);
    EXPECT_EQ(ups[1].second.point, stage::Vec2(300, 0));
    // The swipe: 85 % to 15 % of the visible width at 3/4 of its height in 0.15 s.
    EXPECT_EQ(downs[2].second.point, stage::Vec2(850, 1500));
    EXPECT_EQ(ups[2].second.point, stage::Vec2(150, 1500));
    // 0.15 s is 9 whole frames, so the release is hit almost exactly.
    EXPECT_NEAR(ups[2].first - downs[2].first, 0.15, 1e-6);

    auto tilts = p.of(Kind::Tilt);
    ASSERT_EQ(tilts.size(), 1u);
    EXPECT_EQ(tilts[0].second.point, stage::Vec2(0.5f, -1));
}

TEST(TouchScript, TheWrongPageOrNoPageStopsTheScript) {
    const std::string script = "page cover 1\nat 0.5 shot entry\nat 1 swipe left\n"
                               "page cover 2\nat 0.5 shot entry\nat 3 swipe left\n";
    std::string error;
    {
        // Another page enters first.
        Player p;
        ASSERT_TRUE(p.script.parse(script, error));
        p.run(2, COVER1);
        p.run(3, ALONE1);
        EXPECT_TRUE(p.script.failed());
        EXPECT_EQ(p.script.failure(), "touch script line 4: expected cover 2, showing alone 1");
    }
    {
        // The page stays: 40 s after the previous block's last line.
        Player p;
        ASSERT_TRUE(p.script.parse(script, error));
        // The block's last line is at 1 s, which puts the limit at 41 s: 40.5 is still in time, 42
        // is not.
        p.run(40.5, COVER1);
        EXPECT_FALSE(p.script.failed());
        p.run(42, COVER1);
        EXPECT_EQ(p.script.failure(), "touch script line 4: expected cover 2, showing cover 1");
    }
    {
        // The page changes before the block's last line: the line that did not play is named.
        Player p;
        ASSERT_TRUE(
            p.script.parse("page cover 1\nat 0.5 shot entry\nat 2 tap 1 1\nat 3 swipe left\n", error));
        p.run(1, COVER1);
        p.run(1.5, ShownPage{&pageA, false, "cover", 2});
        EXPECT_EQ(p.script.failure(), "touch script line 3: expected cover 1, showing cover 2");
        // A failed script hands out nothing more, even with the right page back.
        EXPECT_TRUE(p.script.advance(p.now, COVER1, {}, VISIBLE).empty());
    }
}

TEST(TouchScript, TheTourTakesTheBlocksOfItsFilesAndDefaultsForTheOtherPages) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("orv-tour-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "cover.tour") << "# the cover\npage cover 2\nat 1 tap 5 5\nat 2 swipe left\n";
    const std::vector<TourPage> pages = {{"cover", 1, 2}, {"cover", 2, 2}, {"alone", 1, 1}};
    std::string script, error;
    ASSERT_TRUE(Tour::assemble(pages, dir.string(), script, error)) << error;
    // The file has no block for cover 1, so the default one opens the script.
    EXPECT_EQ(script.find(Tour::defaultBlock(pages[0])), 0u);
    EXPECT_NE(script.find("page cover 2\nat 1 tap 5 5\nat 2 swipe left\n"), std::string::npos);
    EXPECT_NE(script.find(Tour::defaultBlock(pages[2])), std::string::npos);
    TouchScript parsed;
    EXPECT_TRUE(parsed.parse(script, error)) << error;

    // In turn: a page past the chapter's two, a page of another chapter, a line before any page
    // line, and the same page twice.
    for (const char* bad : {"page cover 3\n", "page alone 1\n", "at 1 tap 1 1\n",
                            "page cover 1\nat 1 tap 1 1\npage cover 1\n"}) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before assemble() reads it.
        std::ofstream(dir / "cover.tour") << bad;
        EXPECT_FALSE(Tour::assemble(pages, dir.string(), script, error)) << bad;
        EXPECT_NE(error.find("cover.tour:"), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

TEST(TouchScript, CommandLineOptions) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{"--headless", "--device", "iphone", "--frames", "10"}, true},
        {{"--frame", "384x512", "--seconds", "2.5", "--answer-alerts", "negative"}, true},
        {{"--tour", "tour/ipad", "--contact-sheet", "book.png"}, true},
        {{"--tour", "tour/ipad", "--touch-script", "x.txt"}, false},
        {{"--device", "android"}, false},
        {{"--frames", "0"}, false},
        {{"--frame", "big"}, false},
        {{"--writable"}, false},
        {{"--what"}, false},
    };
    for (const Case& c : cases) {
        // argv[0] is the program's name, as in a real start; the other pointers refer into c.args,
        // which outlives the call.
        std::vector<char*> argv{const_cast<char*>("orv-book")};
        for (const auto& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        BookRunOptions options;
        std::string message;
        EXPECT_EQ(BookRunner::parseArguments(static_cast<int>(argv.size()), argv.data(), options, message),
                  c.ok)
            << c.args[0] << " " << message;
    }
}
