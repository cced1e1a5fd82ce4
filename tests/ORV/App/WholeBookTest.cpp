// The program itself, headless, from a fresh writable folder: the book tour. The intro, then every
// page of the book in order, each playing its block of the tour files (tests/ORV/App/tour/<device>/)
// or the default one; its shots must show something and, where a line says "differs", have
// changed against the earlier shot it names. A second run starts where the first ended.

#include "BookHarness.h"
#include "Tour.h"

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

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

bool load(const fs::path& png, Picture& picture) {
    int n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &picture.width, &picture.height, &n, 4);
    if (!pixels) return false;
    picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 4);
    stbi_image_free(pixels);
    return true;
}

// A picture that is not all black: some pixel shows.
bool showsSomething(const Picture& p) {
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        if (p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2] > 120) return true;
    return false;
}

// The demo intro's orange bar shows: the intro's picture, not its black surround.
bool showsTheIntro(const Picture& p) {
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        if (p.rgba[i] > 200 && p.rgba[i + 1] > 100 && p.rgba[i + 1] < 230 && p.rgba[i + 2] < 90) return true;
    return false;
}

// A shot line of the script, in the order the program writes them.
struct Shot {
    std::size_t block = 0;
    int line = 0;
    std::string name;
    std::string base; // empty: no "differs"
    bool whole = true;
    float x = 0, y = 0, w = 0, h = 0; // design coordinates
};

std::vector<Shot> shotsOf(const std::string& script) {
    std::vector<Shot> shots;
    std::istringstream lines(script);
    std::string line;
    int number = 0;
    std::size_t block = 0;
    std::vector<std::pair<double, Shot>> inBlock;
    auto flush = [&] {
        std::stable_sort(inBlock.begin(), inBlock.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& s : inBlock)
            shots.push_back(s.second);
        inBlock.clear();
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string first, verb;
        double at = 0;
        if (!(words >> first)) continue;
        if (first == "page") {
            flush();
            ++block;
            continue;
        }
        if (first != "at" || !(words >> at >> verb) || verb != "shot") continue;
        Shot shot;
        shot.block = block;
        shot.line = number;
        std::string differs;
        words >> shot.name >> differs >> shot.base;
        if (words >> shot.x >> shot.y >> shot.w >> shot.h) shot.whole = false;
        inBlock.emplace_back(at, shot);
    }
    flush();
    return shots;
}

// The share of the rectangle's pixels that changed by more than 24 of 255 in some channel.
double changedShare(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    long changed = 0, all = 0;
    for (int y = std::max(0, y0); y < std::min(a.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(a.width, x1); ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(a.rgba[i + c] - b.rgba[i + c]));
            changed += most > 24;
            ++all;
        }
    return all ? static_cast<double>(changed) / all : 0;
}

struct Device {
    std::string name;
    std::string frame;
    int width, height;      // the frame
    float designW, designH; // show-all on the tablet; fixed width on the phone
};

void playTour(const Device& device) {
    std::string error, script;
    const std::vector<TourPage> pages =
        Tour::pagesOf(orvtest::demoBookPath() + "/Plist/BookModel-" + device.name + ".plist", error);
    ASSERT_FALSE(pages.empty()) << error;
    const std::string tours = stage::testing::Harness::sourceDir() + "/tests/ORV/App/tour/" + device.name;
    ASSERT_TRUE(Tour::assemble(pages, tours, script, error)) << error;
    // Mid-way through the intro video, before the first page.
    script = "at 1.5 shot intro\n" + script;

    const fs::path dir =
        fs::temp_directory_path() / ("orv-tour-" + device.name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    std::ofstream(dir / "tour.txt") << script;

    std::string log;
    const int status = runBook({"--headless", "--device", device.name, "--frame", device.frame, "--writable",
                                (dir / "data").string(), "--screenshot", (dir / "shots").string(),
                                "--touch-script", (dir / "tour.txt").string()},
                               log, dir / "first.log");
    ASSERT_EQ(status, 0) << (status == 3 ? log.substr(log.rfind("orv-book: touch script line")) : log);

    // Every page was turned to in order, its scene loaded and its block played.
    std::size_t at = 0, blockAt = 0;
    for (const TourPage& p : pages) {
        const std::string line =
            "\t\t- " + p.chapter + " " + std::to_string(p.page) + "/" + std::to_string(p.pages) + "\n";
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "never reached " << p.chapter << " " << p.page;
        at = found;
        const std::string block = ": page " + p.chapter + " " + std::to_string(p.page) + "\n";
        blockAt = log.find(block, blockAt);
        ASSERT_NE(blockAt, std::string::npos) << "no block played on " << p.chapter << " " << p.page;
    }
    // Every scene file carries what its classes look up, and every picture they ask for exists.
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.find(": no node '"), std::string::npos) << line;
        EXPECT_EQ(line.find("TextureCache: \""), std::string::npos) << line;
    }
    EXPECT_EQ(log.find("not-found page could be loaded"), std::string::npos);
    EXPECT_EQ(log.find("cannot be read"), std::string::npos);
    EXPECT_EQ(log.find("is not a page"), std::string::npos);

    // The pictures: every page as it entered, the script's shots, the last frame; none black.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir / "shots"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<fs::path> named;
    std::size_t entries = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string().substr(5);
        if (name.rfind("page-", 0) == 0)
            ++entries;
        else if (name.rfind("exit-", 0) != 0)
            named.push_back(file);
        Picture picture;
        ASSERT_TRUE(load(file, picture)) << file;
        EXPECT_TRUE(showsSomething(picture)) << file;
        if (name == "intro.png") {
            EXPECT_TRUE(showsTheIntro(picture)) << file;
        }
    }
    EXPECT_EQ(entries, pages.size());

    // Each "differs": against the latest shot of its base's name earlier in the same block.
    const std::vector<Shot> shots = shotsOf(script);
    ASSERT_EQ(named.size(), shots.size());
    const float scale = std::min(device.width / device.designW, device.height / device.designH);
    const float left = (device.width - device.designW * scale) / 2;
    const float bottom = device.name == "ipad" ? (device.height - device.designH * scale) / 2 : 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const Shot& shot = shots[i];
        ASSERT_EQ(named[i].filename().string().substr(5), shot.name + ".png") << "line " << shot.line;
        if (shot.base.empty()) continue;
        std::size_t base = i;
        while (base-- > 0)
            if (shots[base].block != shot.block || shots[base].name == shot.base) break;
        ASSERT_TRUE(base < i && shots[base].block == shot.block && shots[base].name == shot.base)
            << "tour line " << shot.line << ": no earlier shot " << shot.base << " in its block";
        Picture a, b;
        ASSERT_TRUE(load(named[base], a) && load(named[i], b));
        int x0 = 0, y0 = 0, x1 = a.width, y1 = a.height;
        if (!shot.whole) {
            x0 = static_cast<int>(std::floor(left + shot.x * scale));
            x1 = static_cast<int>(std::ceil(left + (shot.x + shot.w) * scale));
            y0 = static_cast<int>(std::floor(device.height - bottom - (shot.y + shot.h) * scale));
            y1 = static_cast<int>(std::ceil(device.height - bottom - shot.y * scale));
        }
        const double share = changedShare(a, b, x0, y0, x1, y1);
        EXPECT_GE(share, 0.01) << "tour line " << shot.line << " (" << named[i].filename().string()
                               << " versus " << named[base].filename().string() << "): only " << share * 100
                               << " % of the pixels changed";
    }

    // The second run starts on the last page.
    ASSERT_EQ(runBook({"--headless", "--device", device.name, "--frame", device.frame, "--writable",
                       (dir / "data").string(), "--seconds", "6"},
                      log, dir / "second.log"),
              0);
    const TourPage& last = pages.back();
    EXPECT_NE(log.find("\t\t- " + last.chapter + " " + std::to_string(last.page) + "/" +
                       std::to_string(last.pages)),
              std::string::npos);
    EXPECT_NE(log.find("\t- Current session is 2"), std::string::npos);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}
} // namespace

TEST(WholeBook, TabletTour) {
    playTour({"ipad", "384x512", 384, 512, 1536, 2048});
}

TEST(WholeBook, PhoneTour) {
    playTour({"iphone", "320x568", 320, 568, 640, 1136});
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
