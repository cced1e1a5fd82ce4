// The program itself, headless, from a fresh writable folder: the intro, then a left swipe every
// 1.5 s through every page of the book to the last one; a second run starts where it ended.

#include "BookHarness.h"
#include "stage/io/PropertyList.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {
struct Page {
    std::string chapter;
    int page;
    int pages;
};

std::vector<Page> pagesOf(const std::string& device) {
    stage::ValueMap book =
        stage::PropertyList::readValueMap(orvtest::demoBookPath() + "/Plist/BookModel-" + device + ".plist");
    std::vector<Page> pages;
    for (const stage::Value& chapter : book["Chapters"].asValueVector()) {
        std::string name = chapter.asValueMap().at("ChapterName").asString();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int count = static_cast<int>(chapter.asValueMap().at("Pages").asValueVector().size());
        for (int p = 1; p <= count; ++p)
            pages.push_back({name, p, count});
    }
    return pages;
}

// Runs the program; returns its exit status and fills its output.
int runBook(const std::vector<std::string>& args, std::string& output, const fs::path& logFile) {
    std::vector<std::string> all = {ORV_BOOK_EXECUTABLE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A picture that is not all black: some pixel shows.
bool showsSomething(const fs::path& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 4);
    if (!pixels) return false;
    bool lit = false;
    for (int i = 0; i < w * h && !lit; ++i)
        lit = pixels[i * 4] + pixels[i * 4 + 1] + pixels[i * 4 + 2] > 120;
    stbi_image_free(pixels);
    return lit;
}

// The swipe runs along y, clear of the arrows and the menu button.
void readWholeBook(const std::string& device, const std::string& frame, float swipeFrom, float swipeTo,
                   float y) {
    const std::vector<Page> pages = pagesOf(device);
    ASSERT_FALSE(pages.empty());
    const fs::path dir =
        fs::temp_directory_path() / ("orv-whole-book-" + device + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");

    std::ofstream script(dir / "swipes.txt");
    const double start = 5.0, interval = 1.5;
    for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
        const double t = start + interval * static_cast<double>(i);
        script << "at " << t << " down " << swipeFrom << " " << y << "\n"
               << "at " << t + 0.05 << " move " << (swipeFrom + swipeTo) / 2 << " " << y << "\n"
               << "at " << t + 0.1 << " move " << swipeTo << " " << y << "\n"
               << "at " << t + 0.15 << " up " << swipeTo << " " << y << "\n";
    }
    script.close();
    const double seconds = start + interval * static_cast<double>(pages.size()) + 1;

    std::string log;
    ASSERT_EQ(runBook({"--headless", "--device", device, "--frame", frame, "--writable",
                       (dir / "data").string(), "--screenshot", (dir / "shots").string(), "--touch-script",
                       (dir / "swipes.txt").string(), "--seconds", std::to_string(seconds)},
                      log, dir / "first.log"),
              0);

    // Every page was turned to, in order, and its scene loaded.
    std::size_t at = 0;
    for (const Page& p : pages) {
        const std::string line =
            "\t\t- " + p.chapter + " " + std::to_string(p.page) + "/" + std::to_string(p.pages) + "\n";
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "never reached " << p.chapter << " " << p.page;
        at = found;
    }
    EXPECT_EQ(log.find("not-found page could be loaded"), std::string::npos);
    EXPECT_EQ(log.find("cannot be read"), std::string::npos);
    EXPECT_EQ(log.find("is not a page"), std::string::npos);

    // A picture of every page that entered (and one at exit), none of them black.
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(dir / "shots"))
        shots.push_back(entry.path());
    EXPECT_EQ(shots.size(), pages.size() + 1);
    for (const fs::path& shot : shots)
        EXPECT_TRUE(showsSomething(shot)) << shot;

    // The second run starts on the last page.
    ASSERT_EQ(runBook({"--headless", "--device", device, "--frame", frame, "--writable",
                       (dir / "data").string(), "--seconds", "6"},
                      log, dir / "second.log"),
              0);
    const Page& last = pages.back();
    EXPECT_NE(log.find("\t\t- " + last.chapter + " " + std::to_string(last.page) + "/" +
                       std::to_string(last.pages)),
              std::string::npos);
    EXPECT_NE(log.find("\t- Current session is 2"), std::string::npos);
    fs::remove_all(dir);
}
} // namespace

TEST(WholeBook, TabletReadsFromCoverToTheLastPage) {
    readWholeBook("ipad", "384x512", 1300, 200, 1500);
}

TEST(WholeBook, PhoneReadsFromCoverToTheLastPage) {
    readWholeBook("iphone", "375x667", 560, 40, 850);
}

TEST(WholeBook, APushedLinkIsOfferedAtStartAndOpenedOnlyWhenAccepted) {
    const fs::path dir = fs::temp_directory_path() / ("orv-push-" + std::to_string(getpid()));
    for (const char* answer : {"positive", "negative"}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "push.json")
            << R"({"message":"A new story","additionalData":{"url":"https://orv.example/news","title":"News"}})";
        std::string log;
        ASSERT_EQ(
            runBook({"--headless", "--frame", "384x512", "--writable", (dir / "data").string(), "--push",
                     (dir / "push.json").string(), "--answer-alerts", answer, "--seconds", "8"},
                    log, dir / "run.log"),
            0);
        EXPECT_NE(log.find(std::string("answering the alert \"News\" ") + answer), std::string::npos)
            << answer;
        // Headless, a link is logged rather than handed to a browser.
        EXPECT_EQ(log.find("orv-book: opening https://orv.example/news") != std::string::npos,
                  std::string(answer) == "positive")
            << answer;
        EXPECT_EQ(log.find("xdg-open"), std::string::npos);
    }
    fs::remove_all(dir);
}
