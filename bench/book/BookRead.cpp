// The tablet book read from the cover to the last page on the headless GL view (1536x2048), as a
// reader turns: one figure table per question, with the peer where there is one.
//   - the cover: the main-thread time of the frame in which the intro ends and the cover's scene
//     is built, and of the cover's first frame;
//   - each turn: the main-thread time of building the next page's scene (the turn's longest
//     stall), with its neighbours decoded ahead as the book does, and without (the prefetch
//     cancelled after each turn, as before it existed);
//   - the process's resident memory after pages 10, 40 and 80 (glibc's defaults);
//   - the ten largest page scene files built warm (pictures cached) and cold (cache emptied),
//     against RapidJSON parsing their bytes.
// Usage: book_read [repetitions of the scene-file builds]

#include "BookHarness.h"
#include "PeerSupport.h"

#include "Managers/ORVManager.h"
#include "Model/ORVBookModel.h"
#include "stage/base/Ref.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Scene.h"
#include "stage/render/TextureCache.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double timed(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return peers::seconds(start) * 1e3;
}

struct Read {
    std::vector<double> buildMs; // per turn
    std::vector<double> rss;     // after each page, index = page number - 1
    std::string heaviest;
};

Read readBook(orvtest::BookHarness& book, bool prefetch) {
    Read read;
    ORVManager* m = book.manager();
    m->turnToPage(1, 1, 0);
    book.waitForPage();
    double heaviest = 0;
    for (int page = 1;; ++page) {
        if (!prefetch) stage::TextureCache::getInstance()->prefetchImages({});
        // Decoding ahead has time while the reader reads (a few frames here).
        for (int i = 0; i < 30; ++i)
            book.step(1);
        read.rss.push_back(residentMB());
        const std::string before = book.position();
        const double ms = timed([&] { m->turnForwardPage(); });
        if (book.position() == before) break;
        read.buildMs.push_back(ms);
        if (ms > 1000.0 / 60) std::fprintf(stderr, "%s turn to %s: %.1f ms\n", prefetch ? "ahead" : "cold", book.position().c_str(), ms);
        if (ms > heaviest) {
            heaviest = ms;
            read.heaviest = book.position();
        }
        book.waitForPage();
    }
    return read;
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;
    orvtest::BookHarness book(orvtest::BookOptions{.open = false, .gl = true});
    book.launch();
    // The intro plays; the frame in which it ends builds the cover.
    stage::Director* director = stage::Director::getInstance();
    double coverBuild = 0, coverFirst = 0;
    for (int i = 0; i < 60 * 40 && !(book.manager() && book.manager()->currentPageNode); ++i) {
        const double ms = timed([&] { director->mainLoop(1.0f / 60); });
        coverBuild = ms;
    }
    coverFirst = timed([&] { director->mainLoop(1.0f / 60); });
    book.waitForPage();

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const Read ahead = readBook(book, true);
    const Read cold = readBook(book, false);

    peers::header("Page turns of the tablet book: main-thread build of the next page", "ms");
    peers::row("cover: frame the intro ends in (build)", peers::summarise({coverBuild}), {});
    peers::row("cover: its first frame", peers::summarise({coverFirst}), {});
    auto maxOf = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    peers::row("turn, neighbours decoded ahead (min / med)", peers::summarise(ahead.buildMs), {});
    peers::row("turn, neighbours decoded ahead (max)", peers::summarise({maxOf(ahead.buildMs)}), {});
    peers::row("turn, nothing ahead (min / med)", peers::summarise(cold.buildMs), {});
    peers::row("turn, nothing ahead (max)", peers::summarise({maxOf(cold.buildMs)}), {});
    std::printf("heaviest turn ahead: %s; nothing ahead: %s; %zu turns\n", ahead.heaviest.c_str(),
                cold.heaviest.c_str(), ahead.buildMs.size());

    std::printf("\nResident memory while reading (MB, glibc's defaults)\n");
    for (int page : {1, 10, 40, 80})
        if (page <= static_cast<int>(ahead.rss.size()))
            std::printf("  page %2d: %7.1f (second read %7.1f)\n", page, ahead.rss[static_cast<size_t>(page - 1)],
                        page <= static_cast<int>(cold.rss.size()) ? cold.rss[static_cast<size_t>(page - 1)] : 0.0);
    if (ahead.rss.size() >= 80)
        std::printf("  page 80 / page 10: %.2f\n", ahead.rss[79] / ahead.rss[9]);

    // Scene files: the ten largest pages of the tablet book.
    namespace fs = std::filesystem;
    std::vector<std::pair<std::uintmax_t, std::string>> files;
    const std::string root = orvtest::demoBookPath();
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / "ORV/escenas/ipad"))
        if (entry.path().extension() == ".csb")
            files.emplace_back(entry.file_size(), fs::relative(entry.path(), root).generic_string());
    std::sort(files.rbegin(), files.rend());
    files.resize(std::min<std::size_t>(files.size(), 10));
    peers::header("Scene files, built | peer: RapidJSON parsing the same bytes", "ms");
    for (const auto& [size, path] : files) {
        const std::string text = stage::FileUtils::getInstance()->getStringFromFile(path);
        std::vector<double> parse, warm, coldBuild;
        for (int r = 0; r < repetitions; ++r) {
            parse.push_back(timed([&] {
                rapidjson::Document doc;
                doc.Parse(text.c_str(), text.size());
            }));
            stage::TextureCache::getInstance()->prefetchImages({});
            stage::TextureCache::getInstance()->removeUnusedTextures();
            coldBuild.push_back(timed([&] { stage::SceneLoader::createNode(path); }));
            warm.push_back(timed([&] { stage::SceneLoader::createNode(path); }));
            stage::AutoreleasePool::current()->clear();
        }
        const std::string name = fs::path(path).filename().string() + " (" + std::to_string(size / 1024) + " KiB)";
        peers::row(name + " warm", peers::summarise(warm), peers::summarise(parse));
        peers::row(name + " cold", peers::summarise(coldBuild), peers::summarise(parse));
    }
    return 0;
}
