/*
 * Checks writing files through ORVFileUtils, directly and on a background thread, and splitting a
 * path into its parts. An asynchronous write returns at once and later calls its listener from a
 * frame on the main thread, so the tests step the Harness until the Outcome has been filled in.
 * The strings and the listener are allocated for each call and never deleted here. Several tests
 * also count the entries of the folder, which shows whether a write left anything beside its
 * target.
 */
#include "Utils/ORVFileUtils.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <thread>

using stage::testing::Harness;
namespace fs = std::filesystem;

namespace {
// What a listener was told; calls stays 0 until the first report and goes above 1 if a write is
// reported twice.
struct Outcome {
    int calls = 0;
    bool ok = false;
    std::string key;
    bool onMainThread = false;
};

// The listener keeps a reference to the outcome, so the outcome must stay in place until the
// report has come. The thread id is taken here, on the test's own thread, for comparison inside
// the callback.
ORVFileUtils::WriteToFileListener* recordInto(Outcome& outcome) {
    const auto mainThread = std::this_thread::get_id();
    return new ORVFileUtils::WriteToFileListener([&outcome, mainThread](const std::string& key, bool ok) {
        ++outcome.calls;
        outcome.ok = ok;
        outcome.key = key;
        outcome.onMainThread = std::this_thread::get_id() == mainThread;
    });
}

// Steps frames until every outcome has been reported (bounded).
void stepUntilReported(Harness& h, const std::vector<Outcome*>& outcomes) {
    // Bounded at 2000 rounds of at least one millisecond, so a report that never comes ends in a
    // failed expectation and not in a hang.
    for (int i = 0; i < 2000; ++i) {
        bool all = true;
        for (const Outcome* o : outcomes)
            all = all && o->calls > 0;
        if (all) break;
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A few extra frames give a mistaken second report the chance to arrive before the caller
    // checks that calls is 1.
    h.step(3);
}

// Opened in binary so that the bytes are compared unchanged; a file that cannot be opened gives an
// empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int entriesIn(const std::string& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++n;
    return n;
}

// Limits the size of files this process may write, so writes past it come up short.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        // Going past the limit raises SIGXFSZ, whose default action ends the process. While it is
        // ignored, the write fails with an error instead.
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal handler, so there is no moment when the lowered
        // limit meets the default action.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    void (*previous)(int) = nullptr;
};
} // namespace

TEST(ORVFileUtils, BackgroundWriteReportsOnceOnTheMainThreadWithTheWholeFile) {
    Harness h;
    const std::string folder = h.writablePath() + "pics/";
    fs::create_directories(folder);
    // The length is given because the text contains zero bytes: 1 + 3 + 2 + 1 + 4 = 11. Without it
    // the string would end after "PNG", and the test would not show that zeros are written.
    const std::string bytes("\x89PNG\0\0\x01rest", 11);
    Outcome outcome;
    ASSERT_EQ(ORVFileUtils::writeToFileAsync(new std::string(bytes), new std::string(folder + "a.png"),
                                             new std::string("banner_1"), recordInto(outcome)),
              0);
    EXPECT_EQ(outcome.calls, 0) << "the listener runs at a later frame, never inside the call";
    stepUntilReported(h, {&outcome});
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.key, "banner_1");
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(readFile(folder + "a.png"), bytes);
    EXPECT_EQ(entriesIn(folder), 1) << "no temporary file is left beside the target";
}

// The return value 0 means only that the write was accepted. That the folder is missing comes out
// later, through the listener and the log.
TEST(ORVFileUtils, WriteIntoAMissingFolderReportsFailureAndWritesNothing) {
    Harness h;
    Outcome outcome;
    const std::string target = h.writablePath() + "missing/a.jpg";
    ASSERT_EQ(ORVFileUtils::writeToFileAsync(new std::string("x"), new std::string(target),
                                             new std::string("k"), recordInto(outcome)),
              0);
    stepUntilReported(h, {&outcome});
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.key, "k");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(h.logs().contains("can not create file " + target));
}

TEST(ORVFileUtils, AShortWriteKeepsThePreviousFileAndReportsFailure) {
    Harness h;
    const std::string folder = h.writablePath() + "campaign/";
    fs::create_directories(folder);
    const std::string target = folder + "campaign_image.jpg";
    std::ofstream(target, std::ios::binary) << "good picture";

    Outcome outcome;
    bool syncOk = true;
    {
        // The limit applies to the whole process and so reaches the background thread too. Of the
        // 65536 bytes in each write below, at most 4096 can get into a file.
        FileSizeLimit limit(4096);
        ASSERT_EQ(ORVFileUtils::writeToFileAsync(new std::string(64 * 1024, 'n'), new std::string(target),
                                                 new std::string("campaignImage"), recordInto(outcome)),
                  0);
        // The wait has to happen inside this block; otherwise the limit could be lifted before the
        // background write ran, and the write would succeed.
        stepUntilReported(h, {&outcome});
        std::string big(64 * 1024, 's');
        syncOk = ORVFileUtils::writeToFile(&big, target);
    }
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(syncOk) << "the direct write reports a short write too";
    EXPECT_EQ(readFile(target), "good picture");
    EXPECT_EQ(entriesIn(folder), 1);

    // With the limit gone, the same target can be replaced as usual, so the failed writes left
    // nothing that blocks it.
    std::string small = "new picture";
    EXPECT_TRUE(ORVFileUtils::writeToFile(&small, target));
    EXPECT_EQ(readFile(target), "new picture");
}

TEST(ORVFileUtils, ConcurrentWritesToOnePathLeaveOneCompleteFile) {
    Harness h;
    const std::string target = h.writablePath() + "same.jpg";
    // Sized before the loop, because the listeners hold references to the elements and a growing
    // vector would move them.
    std::vector<Outcome> outcomes(8);
    std::vector<std::string> contents;
    for (int i = 0; i < 8; ++i) {
        // Each content is 200 KiB of a single letter, so a file that was cut short or mixed from
        // two writes matches none of the eight.
        contents.push_back(std::string(200 * 1024, static_cast<char>('a' + i)));
        ASSERT_EQ(ORVFileUtils::writeToFileAsync(new std::string(contents.back()), new std::string(target),
                                                 new std::string(std::to_string(i)), recordInto(outcomes[i])),
                  0);
    }
    std::vector<Outcome*> all;
    for (auto& o : outcomes)
        all.push_back(&o);
    stepUntilReported(h, all);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(outcomes[i].calls, 1);
        EXPECT_TRUE(outcomes[i].ok);
        EXPECT_EQ(outcomes[i].key, std::to_string(i));
    }
    const std::string written = readFile(target);
    // Which write ends up last is not fixed; what counts is that the file equals one of them
    // completely.
    EXPECT_NE(std::find(contents.begin(), contents.end(), written), contents.end());
    // UserDefault.xml may also lie in this folder and is left out of the count, so the one
    // remaining entry is the target.
    EXPECT_EQ(entriesIn(h.writablePath()) - (fs::exists(h.writablePath() + "UserDefault.xml") ? 1 : 0), 1);
}

TEST(ORVFileUtils, AWriteWithoutListenerStillWrites) {
    Harness h;
    const std::string target = h.writablePath() + "quiet.bin";
    ASSERT_EQ(ORVFileUtils::writeToFileAsync(new std::string("quiet"), new std::string(target),
                                             new std::string("q"), nullptr),
              0);
    // Without a listener there is no report to wait for, so the loop watches for the target
    // itself.
    for (int i = 0; i < 2000 && !fs::exists(target); ++i) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    h.step(3);
    EXPECT_EQ(readFile(target), "quiet");
}

TEST(ORVFileUtils, PathParts) {
    struct Case {
        std::string path, ext, name;
    };
    // The extension is what follows the last dot, so "a.b.jpg" gives "jpg", and the name is what
    // follows the last slash, which for "dir/" is nothing.
    for (const Case& c : std::vector<Case>{{"banners/a.b.jpg", "jpg", "a.b.jpg"},
                                           {"banners/noext", "", "noext"},
                                           {"plain", "", "plain"},
                                           {"dir/", "", ""}}) {
        EXPECT_EQ(ORVFileUtils::getFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ORVFileUtils::getFileNameFromPath(c.path), c.name) << c.path;
    }
}
