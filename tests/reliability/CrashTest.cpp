// Kill-at-random: a child writes everything the book writes, in a loop, and is killed with
// SIGKILL at random moments (a fixed seed, so a failure repeats). After every kill each file is
// absent or whole, holding an old or a new value, the reading position is one the child committed,
// and the next start leaves no temporary file behind.
#include "BookHarness.h"
#include "Managers/ORVBannerManager.h"
#include "Model/ORVBookModel.h"
#include "Model/ORVCurrentBook.h"
#include "Utils/ORVConfig.h"
#include "Utils/ORVEmail.h"
#include "Utils/ORVFileUtils.h"
#include "stage/base/Log.h"
#include "stage/core/Application.h"
#include "stage/core/Clock.h"
#include "stage/core/Director.h"
#include "stage/core/GLView.h"
#include "stage/io/FileUtils.h"
#include "stage/io/PropertyList.h"
#include "stage/io/UserDefault.h"
#include "stage/testing/LoopbackServer.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace stage;
namespace fs = std::filesystem;

namespace {

// Forks a child that writes settings, banners, a background file and e-mail drafts into one
// folder, kills it, and inspects that folder from the parent, round after round. The child sends
// the number of each finished iteration through a pipe; the parent keeps the last one as the
// committed write and passes the next number to the following child. The files themselves carry
// over from kill to kill, so a child starts on what the one before it left. Checks run only after
// the child has been reaped and its pipe drained, because the expected position depends on the
// last number sent.
constexpr int KILLS = 200;

// The position of write i: consecutive ones differ in chapter and page, so half a write shows.
std::pair<int, int> positionOf(int i) {
    // Write 4 gives chapter 2, page 1 and write 5 gives chapter 3, page 2, so a stored 2/2 or 3/1
    // between them can only be a mixture.
    return {1 + i % 3, 1 + i % 2};
}

// The fixed opening words and the final END let the parent recognise a cut file, while the 48 KiB
// between them make the write long enough to be interrupted. The name is part of the text, so a
// picture stored under the other's name also fails.
std::string pictureOf(const std::string& name, int version) {
    return "picture " + name + " of list " + std::to_string(version) + " " + std::string(48 * 1024, 'p') + " END";
}

std::string backgroundWriteOf(int i) {
    return "background write " + std::to_string(i) + " " + std::string(256 * 1024, 'b') + " END";
}

// The version stands both in the list and in each picture's path, so every new list points to
// addresses that the previous one did not use.
std::string bannerList(const stage::testing::LoopbackServer& server, int version) {
    std::string entries;
    for (const char* name : {"a", "b"}) {
        const std::string file = std::string(name) + ".jpg";
        entries += std::string(entries.empty() ? "" : ",") + "\"" + name + "\":{\"id\":\"app_" + name +
                   "\",\"for_android\":true,\"file_name\":\"" + file + "\",\"source\":\"" +
                   server.url("/pics/" + std::to_string(version) + "/" + file) +
                   "\",\"link\":\"https://store.example/" + name + "\"}";
    }
    return "{\"version\":" + std::to_string(version) + ",\"banner_images\":{" + entries + "}}";
}

// The text and its newline go out in a single write, and the parent counts a line only once its
// newline has arrived.
void report(int fd, const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
}

// The writer: never returns; it is killed (or, should the parent fail, ends after a while).
[[noreturn]] void writeForever(const std::string& writable, int first, int fd) {
    ::alarm(30);
    setLogSink([](LogLevel, const std::string&, const std::string&) {});
    setLogEcho(false);
    Clock::setSimulated(true);
    FileUtils* files = FileUtils::getInstance();
    files->setDefaultResourceRootPath(orvtest::demoBookPath());
    files->setWritablePath(writable);
    UserDefault::getInstance()->setFilePath(writable + "UserDefault.xml");
    Application::setLanguageCodeOverride("en_US.UTF-8");
    Director* director = Director::getInstance();
    director->setOpenGLView(GLView::create(Size(1536, 2048)));
    director->setAnimationInterval(1.0 / 60);
    // One frame of book time per call, with a short real pause so that work outside the main loop
    // can advance. A wait of 3000 such steps therefore lasts at least 0.9 seconds before it gives
    // up.
    auto step = [director] {
        director->mainLoop(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    };
    // As the book starts.
    ORVFileUtils::removeUnfinishedWrites();
    // The server lives inside the child, so the kill ends it together with any download in
    // progress.
    stage::testing::LoopbackServer server;
    ORVConfig::setOverride("siteRoot", server.url("/"));
    ORVBookModel* model = ORVBookModel::create();
    ORVCurrentBook::set(model);
    report(fd, "ready");

    // Numbering continues from the parent's last committed write instead of restarting, which
    // keeps the position check valid across children.
    for (int i = first;; ++i) {
        const auto [chapter, page] = positionOf(i);
        // The position is stored first in an iteration and the number is reported last. A kill in
        // between leaves the position one write ahead of the last report, and never further.
        model->setCurrentPosition(chapter, page);
        model->setOptCanUseSwipe(i % 2 == 0);
        model->setLanguage(i % 2 ? "es" : "en");

        // The banner cache with its pictures, refreshed to list i + 1.
        const int version = i + 1;
        // The pictures are put on the server before the list that names them, so a refresh cannot
        // read a list whose pictures are not yet served.
        for (const char* name : {"a.jpg", "b.jpg"})
            server.serve("/pics/" + std::to_string(version) + "/" + name, 200, pictureOf(name, version));
        server.serve("/banners_inApp/banners.json", 200, bannerList(server, version), "application/json");
        ORVBannerManager::destroyInstance();
        bool refreshed = false;
        ORVBannerManager::getInstance()->comparePlistToJsonAsync([&refreshed] { refreshed = true; });
        // The frame limit keeps a refresh that does not call back from stopping the loop. A
        // reported iteration thus proves that its position was set, not that its refresh finished.
        for (int frame = 0; frame < 3000 && !refreshed; ++frame)
            step();

        // A background write, as the campaign's picture is saved.
        bool written = false;
        files->createDirectory(writable + "campaign");
        ORVFileUtils::writeToFileAsync(new std::string(backgroundWriteOf(i)),
                                       new std::string(writable + "campaign/campaign_image.jpg"),
                                       new std::string("campaignImage"),
                                       new ORVFileUtils::WriteToFileListener([&written](const std::string&, bool) {
                                           // The flag says that the write is over, whatever its
                                           // result; the parent judges the file itself.
                                           written = true;
                                       }));
        for (int frame = 0; frame < 3000 && !written; ++frame)
            step();

        // An e-mail draft.
        ORVEmail::sendEmailTo("reader@example.org");
        report(fd, std::to_string(i));
    }
}

// Lines the child wrote so far; waits up to `timeoutMs` for one when `wait` is set.
std::vector<std::string> readLines(int fd, std::string& pending, int timeoutMs) {
    std::vector<std::string> lines;
    pollfd p{fd, POLLIN, 0};
    // The timeout applies while no whole line has arrived. Once the child is dead and the pipe is
    // empty, the poll no longer reports readable data and the loop ends.
    while (::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        // With one line in hand, only what is already waiting is still collected, without further
        // delay.
        if (!lines.empty()) timeoutMs = 0;
    }
    return lines;
}

// A file that is empty or cannot be opened gives an empty string, which `startsEnds` then refuses.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The size test comes first: it keeps the subtraction below from wrapping on short text and stops
// the two marks from overlapping. The bytes between the marks are not compared.
bool startsEnds(const std::string& text, const std::string& start, const std::string& end) {
    return text.size() >= start.size() + end.size() && text.compare(0, start.size(), start) == 0 &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What the parent finds after a kill.
struct Findings {
    // The counts add up over all kills, since the test passes the same object to each check.
    int filesChecked = 0;
    int temporaryFiles = 0;
    std::vector<std::string> faults;
    void fault(const std::string& what) { faults.push_back(what); }
};

// Paths are built by plain concatenation, so `writable` must end with a slash. A file that does
// not exist is passed over, as a kill may come before its first write.
void checkFiles(const std::string& writable, int committed, Findings& found) {
    // Stored settings: parse, and hold a committed position (or the one being written).
    const std::string settingsPath = writable + "UserDefault.xml";
    if (fs::exists(settingsPath)) {
        ++found.filesChecked;
        pugi::xml_document doc;
        if (!doc.load_file(settingsPath.c_str()) || !doc.child("userDefaultRoot"))
            found.fault("the settings file does not parse");
        // Dropping the instance makes the values below come from the file just left by the child,
        // not from an earlier round's memory.
        UserDefault::destroyInstance();
        UserDefault* settings = UserDefault::getInstance();
        settings->setFilePath(settingsPath);
        const std::pair<int, int> stored{settings->getIntegerForKey("currentChapter"),
                                         settings->getIntegerForKey("currentPage")};
        const bool atStart = committed < 0 && stored == std::make_pair(1, 1);
        // With 4 committed, 2/1 and 3/2 pass and anything else is a fault. With nothing committed,
        // -1, both comparisons come down to write 0, which is 1/1.
        if (!atStart && stored != positionOf(std::max(committed, 0)) && stored != positionOf(committed + 1))
            found.fault("stored position " + std::to_string(stored.first) + "/" + std::to_string(stored.second) +
                        " after write " + std::to_string(committed));
        const std::string language = settings->getStringForKey("language", "en");
        if (language != "en" && language != "es") found.fault("stored language \"" + language + "\"");
        // The next child is a copy of this process, so settings still loaded here would be
        // inherited by it.
        UserDefault::destroyInstance();
    }

    // The banner cache and the pictures it names.
    const std::string cache = writable + "banners.plist";
    if (fs::exists(cache)) {
        ++found.filesChecked;
        const ValueMap list = FileUtils::getInstance()->getValueMapFromFile(cache);
        auto version = list.find("version");
        auto images = list.find("banner_images");
        if (version == list.end() || version->second.getType() != Value::Type::INTEGER || images == list.end() ||
            images->second.getType() != Value::Type::MAP)
            found.fault("the banner cache does not hold a list");
    }
    // Either folder may hold pictures, depending on where the refresh was interrupted. The list
    // number inside is not compared, so an old and a new picture both pass.
    for (const char* folder : {"banners", "banners.incoming"})
        for (const char* name : {"a.jpg", "b.jpg"}) {
            const fs::path picture = fs::path(writable) / folder / name;
            if (!fs::exists(picture)) continue;
            ++found.filesChecked;
            if (!startsEnds(readWhole(picture), "picture " + std::string(name) + " of list ", " END"))
                found.fault(picture.string() + " is not a whole picture");
        }

    const fs::path background = fs::path(writable) / "campaign" / "campaign_image.jpg";
    if (fs::exists(background)) {
        ++found.filesChecked;
        if (!startsEnds(readWhole(background), "background write ", " END"))
            found.fault("the background write is not whole");
    }

    // E-mail drafts: each a whole message. Checked once, then put away.
    std::error_code ec;
    // The error code makes a missing outbox an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(writable + "outbox", ec)) {
        const std::string name = entry.path().filename().string();
        if (FileUtils::isTemporaryFileName(name)) continue;
        ++found.filesChecked;
        const std::string mail = readWhole(entry.path());
        // The message names its own boundary; 10 is the length of the searched text, quote
        // included. A whole multipart message ends with that boundary between two pairs of dashes,
        // so a cut draft lacks it.
        const std::size_t at = mail.find("boundary=\"");
        const std::string boundary =
            at == std::string::npos ? "" : mail.substr(at + 10, mail.find('"', at + 10) - at - 10);
        if (boundary.empty() || !startsEnds(mail, "Date: ", "--" + boundary + "--\r\n"))
            found.fault("the draft " + name + " is not a whole message");
        fs::remove(entry.path(), ec);
    }

    // The next start removes what unfinished writes left; nothing temporary may stay.
    for (const auto& entry : fs::recursive_directory_iterator(writable, ec))
        if (FileUtils::isTemporaryFileName(entry.path().filename().string())) ++found.temporaryFiles;
    // This is the same call the child makes at its start. The count above has to come before it,
    // as the leftovers are gone afterwards.
    ORVFileUtils::removeUnfinishedWrites();
    for (const auto& entry : fs::recursive_directory_iterator(writable, ec)) {
        const std::string name = entry.path().filename().string();
        // The name is tested directly here rather than through `isTemporaryFileName`, so the check
        // does not depend on that function.
        if (name[0] == '.' && (name.find(".tmp-") != std::string::npos || name.find(".part-") != std::string::npos))
            found.fault("a temporary file stays after the next start: " + entry.path().string());
    }
}

} // namespace

TEST(CrashTest, KillingTheWriterAtRandomLeavesEveryFileWhole) {
    char pattern[] = "/tmp/orv-crash-XXXXXX";
    // `mkdtemp` writes the chosen name into the array, which is why the pattern is not a constant.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string writable = std::string(pattern) + "/";
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setWritablePath(writable);

    std::mt19937 random(20240605);
    // -1 means that no write has been reported yet, so the first child begins at 0.
    int committed = -1;
    int writesSeen = 0;
    // A starting guess of 50 ms, used until a whole round has been timed, then carried from child
    // to child.
    long long roundMicros = 50000;
    Findings found;
    for (int kill = 0; kill < KILLS; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeForever(writable, committed + 1, fds[1]);
        }
        ::close(fds[1]);
        // New for each child, so half a line from a killed one cannot join the next one's first
        // line.
        std::string pending;
        auto take = [&](const std::vector<std::string>& lines) {
            for (const std::string& line : lines)
                if (line != "ready") {
                    committed = std::stoi(line);
                    ++writesSeen;
                }
            return !lines.empty();
        };
        // Most kills land in the loop, after 0 to 2 whole rounds, at a random point of the next
        // one (the round's length measured as it goes, so slower builds are hit as evenly);
        // some during the start, which writes too.
        const bool duringStart = random() % 8 == 0;
        if (duringStart) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        } else {
            bool ready = false;
            // Waits at most 200 times 50 ms, about 10 seconds, and goes on to the kill even if the
            // child never gets ready.
            for (int waited = 0; !ready && waited < 200; ++waited) {
                const std::vector<std::string> lines = readLines(fds[0], pending, 50);
                ready = std::find(lines.begin(), lines.end(), "ready") != lines.end();
                take(lines);
            }
            const int rounds = static_cast<int>(random() % 3);
            auto last = std::chrono::steady_clock::now();
            for (int round = 0; round < rounds;) {
                if (!take(readLines(fds[0], pending, 5000))) break;
                const auto now = std::chrono::steady_clock::now();
                roundMicros = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
                last = now;
                ++round;
            }
            // The lower bound of 1000 also keeps the divisor from being zero.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % std::max<long long>(roundMicros, 1000)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child ended by its own alarm or by a crash shows another signal or an exit code, and
        // is reported here instead of passing as a kill.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill " << kill << ": the writer ended on its own";
        // Reports sent just before the kill are still in the pipe. Without this read, `committed`
        // could stay at 4 while the child had reported 5 and stored write 6, and a good position
        // would count as lost.
        take(readLines(fds[0], pending, 0));
        ::close(fds[0]);
        checkFiles(writable, committed, found);
        // The assertion leaves the test at the first faulty kill, before the folder is removed, so
        // the files stay on disk for study.
        ASSERT_TRUE(found.faults.empty()) << "kill " << kill << " after write " << committed << ": "
                                          << found.faults.front();
    }
    // The zeros are fixed text: this line is reached only when no check has recorded a fault.
    std::printf("crash test: %d kills, %d whole iterations written, %d files checked, %d temporary files "
                "cleared by the next start, 0 corrupt or half-written files, 0 lost positions\n",
                KILLS, writesSeen, found.filesChecked, found.temporaryFiles);
    // The loop went round many times, so kills met every kind of write.
    EXPECT_GT(writesSeen, KILLS / 2);
    FileUtils::destroyInstance();
    std::error_code ignored;
    fs::remove_all(writable, ignored);
}
