// The program itself, headless, from a fresh writable folder: the book tour. Every page of both
// books in order, in stretches of a few pages that each start the program at their first page (the
// book's first stretch through the intro); each page plays its block of the tour files
// (tests/ORV/App/tour/<device>/) or the default one; its shots must show something and, where a
// line says "differs", have changed against the earlier shot it names. A stretch ends when its
// last page's turn has brought the next page in; after the book's last page a second run starts
// where the first ended.

#include "BookHarness.h"
#include "Tour.h"
#include "stage/io/UserDefault.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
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

// A stretch of the tour: up to a few pages of one chapter, run by its own start of the program
// from a stored position at its first page, so the stretches of a book run side by side.
struct Stretch {
    Device device;
    int chapter = 0;             // 1-based, in the book description's order
    std::vector<TourPage> pages; // consecutive pages of that chapter
    bool first = false, last = false; // the book's first and last stretch
    TourPage next;                    // the page after it (none after the last stretch)
};

constexpr int kPagesPerStretch = 8;

void PrintTo(const Stretch& s, std::ostream* os) {
    *os << s.device.name << " " << s.pages.front().chapter << " " << s.pages.front().page << "-"
        << s.pages.back().page;
}

std::vector<Stretch> stretchesOf(const Device& device) {
    std::vector<Stretch> stretches;
    std::string error;
    const std::vector<TourPage> pages =
        Tour::pagesOf(orvtest::demoBookPath() + "/Plist/BookModel-" + device.name + ".plist", error);
    int chapter = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TourPage& p = pages[i];
        if (p.page == 1) ++chapter;
        if (p.page % kPagesPerStretch == 1 || stretches.empty())
            stretches.push_back({device, chapter, {}, stretches.empty(), false, {}});
        stretches.back().pages.push_back(p);
        if (i + 1 < pages.size()) stretches.back().next = pages[i + 1];
    }
    if (!stretches.empty()) stretches.back().last = true;
    return stretches;
}

const Device kTablet{"ipad", "384x512", 384, 512, 1536, 2048};
const Device kPhone{"iphone", "320x568", 320, 568, 640, 1136};

// The settings a reader who stopped at that page leaves, as a first run would have set them.
void storePosition(const fs::path& data, int chapter, int page) {
    fs::create_directories(data);
    stage::UserDefault::destroyInstance();
    stage::UserDefault* settings = stage::UserDefault::getInstance();
    settings->setFilePath((data / "UserDefault.xml").string());
    settings->setIntegerForKey("currentChapter", chapter);
    settings->setIntegerForKey("currentPage", page);
    settings->setIntegerForKey("counterSession", 1);
    settings->setBoolForKey("swipe", true);
    settings->setBoolForKey("music", true);
    stage::UserDefault::destroyInstance();
}

void playTour(const Stretch& stretch) {
    const Device& device = stretch.device;
    const std::vector<TourPage>& pages = stretch.pages;
    ASSERT_FALSE(pages.empty());
    std::string error, script;
    const std::string tours = stage::testing::Harness::sourceDir() + "/tests/ORV/App/tour/" + device.name;
    ASSERT_TRUE(Tour::assemble(pages, tours, script, error)) << error;
    // Mid-way through the intro video, before the first page.
    if (stretch.first) script = "at 1.5 shot intro\n" + script;
    // The last page's turn, by a swipe or by itself, must bring the next stretch's first page.
    if (!stretch.last)
        script += "page " + stretch.next.chapter + " " + std::to_string(stretch.next.page) + "\nat 0.5 shot next\n";

    const fs::path dir = fs::temp_directory_path() /
                         ("orv-tour-" + device.name + "-" + pages.front().chapter + "-" +
                          std::to_string(pages.front().page) + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    std::ofstream(dir / "tour.txt") << script;
    if (!stretch.first) storePosition(dir / "data", stretch.chapter, pages.front().page);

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
        EXPECT_EQ(line.find(": no reader for class "), std::string::npos) << line; // a view left out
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
    EXPECT_EQ(entries, pages.size() + (stretch.last ? 0 : 1));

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

    // After the book's last page, a second run starts on that page.
    if (stretch.last) {
        ASSERT_EQ(runBook({"--headless", "--device", device.name, "--frame", device.frame, "--writable",
                           (dir / "data").string(), "--seconds", "6"},
                          log, dir / "second.log"),
                  0);
        const TourPage& last = pages.back();
        EXPECT_NE(log.find("\t\t- " + last.chapter + " " + std::to_string(last.page) + "/" +
                           std::to_string(last.pages)),
                  std::string::npos);
        EXPECT_NE(log.find("\t- Current session is 2"), std::string::npos);
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

class BookTour : public ::testing::TestWithParam<Stretch> {};

TEST_P(BookTour, EveryPagePlaysAndReacts) {
    playTour(GetParam());
}

std::vector<Stretch> everyStretch() {
    std::vector<Stretch> all = stretchesOf(kTablet);
    for (Stretch& s : stretchesOf(kPhone))
        all.push_back(std::move(s));
    return all;
}

std::string stretchName(const ::testing::TestParamInfo<Stretch>& info) {
    const Stretch& s = info.param;
    return s.device.name + "_" + s.pages.front().chapter + "_" + std::to_string(s.pages.front().page) + "_" +
           std::to_string(s.pages.back().page);
}

INSTANTIATE_TEST_SUITE_P(WholeBook, BookTour, ::testing::ValuesIn(everyStretch()), stretchName);

} // namespace

// How many neighbouring pixels of a band of rows differ by more than 24 of 255 in some channel: the
// sharp edges of a picture, which a blurred one lacks.
long sharpEdges(const Picture& p, int y0, int y1) {
    long edges = 0;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = 1; x < p.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 4;
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(p.rgba[i + c] - p.rgba[i + c - 4]));
            edges += most > 24;
        }
    return edges;
}

struct MenuRun {
    Device device;
    std::string script; // the menu's part, on cover p2
    std::string lands;  // chapter and page of the jump
    std::string language;
    int holderTop; // design y of the open menu's top edge
};

// From cover p2 through the menu's controls to another chapter's page; a second start opens there.
void runMenu(const MenuRun& run) {
    const fs::path dir =
        fs::temp_directory_path() / ("orv-menu-" + run.device.name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    const std::string chapter = run.lands.substr(0, run.lands.find(' '));
    const std::string page = run.lands.substr(run.lands.find(' ') + 1);
    std::ofstream(dir / "menu.txt") << "page cover 1\nat 0.5 swipe left\npage cover 2\n"
                                    << run.script << "page " << run.lands << "\nat 0.5 shot landed\n";
    std::string log;
    const int status = runBook({"--headless", "--device", run.device.name, "--frame", run.device.frame,
                                "--writable", (dir / "data").string(), "--screenshot",
                                (dir / "shots").string(), "--touch-script", (dir / "menu.txt").string()},
                               log, dir / "first.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("ORVMenu: no node"), std::string::npos);

    std::map<std::string, Picture> shots;
    for (const auto& entry : fs::directory_iterator(dir / "shots")) {
        Picture picture;
        ASSERT_TRUE(load(entry.path(), picture)) << entry.path();
        EXPECT_TRUE(showsSomething(picture)) << entry.path();
        shots[entry.path().filename().string().substr(5)] = picture;
    }
    for (const std::string& name :
         std::vector<std::string>{"page-cover-p2.png", "menu-open.png", "menu-chapter.png", "menu-thumb.png",
                                  "page-" + chapter + "-p" + page + ".png", "landed.png"})
        ASSERT_TRUE(shots.count(name)) << "no shot " << name;

    // Over the page the open menu shows the page blurred: far less contrast than the page itself.
    const Picture& entry = shots["page-cover-p2.png"];
    const Picture& open = shots["menu-open.png"];
    const int above =
        static_cast<int>((run.device.designH - run.holderTop) * entry.height / run.device.designH);
    EXPECT_GT(changedShare(entry, open, 0, 0, entry.width, entry.height), 0.2);
    const long sharp = sharpEdges(entry, 0, above - 2);
    EXPECT_GT(sharp, 100);
    EXPECT_LT(sharpEdges(open, 0, above - 2), sharp / 10);

    EXPECT_NE(log.find("\t\t- " + chapter + " " + page + "/"), std::string::npos) << "the jump's page block";
    EXPECT_NE(log.find("\t\t- Text  " + chapter + "_" + run.device.name + "_p" + page + "_" + run.language),
              std::string::npos);

    // Stored: a second start opens on that page, in that language.
    const std::string settings = [&] {
        std::ifstream in(dir / "data" / "UserDefault.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    EXPECT_NE(settings.find(run.language), std::string::npos);
    ASSERT_EQ(runBook({"--headless", "--device", run.device.name, "--frame", run.device.frame, "--writable",
                       (dir / "data").string(), "--seconds", "6"},
                      log, dir / "second.log"),
              0);
    EXPECT_NE(log.find("\t\t- Text  " + chapter + "_" + run.device.name + "_p" + page + "_" + run.language),
              std::string::npos);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(WholeBook, TabletMenuRun) {
    // The strip is 1536 wide with thumbnails 231.76 apart; the panel is up 1.2 s after the press.
    runMenu({{"ipad", "384x512", 384, 512, 1536, 2048},
             "at 1.0 tap 768 60\n"
             "at 2.3 shot menu-open\n"
             "at 2.5 tap 1116 860\n" // alone
             "at 3.0 tap 1116 860\n" // dorado
             "at 3.5 shot menu-chapter\n"
             "at 3.8 drag 1300 530 1150 530 1\n" // the strip follows the finger, then glides a little
             "at 7.5 tap 990 530\n"              // dorado p3, where the strip stopped: about 1232 - 145 - 100
             "at 9.5 shot menu-thumb\n"
             "at 9.8 tap 768 530\n", // the chosen one again: the jump
             "dorado 3",
             "en",
             1100});
}

TEST(WholeBook, PhoneMenuRun) {
    // Thumbnails 124.8 apart on a 640-wide strip; three drags of 500 points that rest before lifting
    // bring amontillado p12 to x 193.
    std::string drags;
    for (int d = 0; d < 3; ++d) {
        const double t = 4.0 + d * 1.5;
        drags += "at " + std::to_string(t) + " down 600 350\n";
        for (int i = 1; i <= 10; ++i)
            drags +=
                "at " + std::to_string(t + i * 0.03) + " move " + std::to_string(600 - 50 * i) + " 350\n";
        drags += "at " + std::to_string(t + 1.0) + " up 100 350\n";
    }
    runMenu({{"iphone", "320x568", 320, 568, 640, 1136},
             "at 1.0 tap 320 33\n"
             "at 2.3 shot menu-open\n"
             "at 2.5 tap 510 560\n" // alone
             "at 2.9 tap 510 560\n" // dorado
             "at 3.3 tap 510 560\n" // amontillado
             "at 3.7 shot menu-chapter\n" +
                 drags +
                 "at 9.0 tap 193 350\n" // amontillado p12
                 "at 11.0 shot menu-thumb\n"
                 "at 11.3 tap 60 220\n"   // the language label: "es"
                 "at 11.6 tap 320 350\n", // the chosen one again: the jump, then the reload in "es"
             "amontillado 12",
             "es",
             720});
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
