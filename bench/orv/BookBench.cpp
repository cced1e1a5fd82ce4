// The book's own hot paths: building each page scene from its file (every page of the tablet
// book; the heaviest is reported), and one frame of the running book, drawn headless.

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {
constexpr double FRAME_MS = 1000.0 / 60.0;

// Every page scene, timed one by one; the counters show the heaviest and the mean.
void LoadEveryPageScene(benchmark::State& state) {
    orvtest::BookHarness book(orvtest::BookOptions{.gl = true});
    ORVManager* m = book.manager();
    double heaviest = 0, total = 0;
    int pages = 0;
    std::string heaviestName;
    for (auto _ : state) {
        heaviest = total = 0;
        pages = 0;
        for (int chapter = 1; chapter <= m->model->getNumberOfChapters(); ++chapter) {
            m->model->setCurrentChapter(chapter);
            for (int page = 1; page <= m->model->getCurrentChapterTotalPages(); ++page) {
                m->model->setCurrentPage(page);
                const auto start = std::chrono::steady_clock::now();
                stage::Scene* scene = m->loadSceneNamed(m->pathForSceneOfPage());
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                benchmark::DoNotOptimize(scene);
                total += ms;
                ++pages;
                if (ms > heaviest) {
                    heaviest = ms;
                    heaviestName = m->model->getCurrentChapterName() + " p" + std::to_string(page);
                }
                book.step(1); // the frame's autorelease pool takes the scene
            }
        }
    }
    state.counters["pages"] = pages;
    state.counters["heaviest_ms"] = heaviest;
    state.counters["heaviest_share_of_frame"] = heaviest / FRAME_MS;
    state.counters["mean_ms"] = pages ? total / pages : 0;
    state.SetLabel("heaviest: " + heaviestName);
}
BENCHMARK(LoadEveryPageScene)->Unit(benchmark::kMillisecond)->Iterations(2);

// One frame of the running book on a page: updates, visit, command building and GL execution.
void FrameOfTheRunningBook(benchmark::State& state) {
    orvtest::BookHarness book(orvtest::BookOptions{.gl = true});
    ORVManager* m = book.manager();
    m->turnToPage(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)), 0);
    book.waitForPage();
    book.harness().stepSeconds(5); // past the entry fades
    stage::Director* director = stage::Director::getInstance();
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        director->mainLoop(1.0f / 60);
        totalMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perFrame = state.iterations() ? totalMs / static_cast<double>(state.iterations()) : 0;
    state.counters["frame_ms"] = perFrame;
    state.counters["share_of_frame"] = perFrame / FRAME_MS;
    state.SetLabel(book.position());
}
// Chapter and page: the cover, an amontillado page with parallax layers, a valdemar page.
BENCHMARK(FrameOfTheRunningBook)->Args({1, 1})->Args({4, 12})->Args({5, 26})->Unit(benchmark::kMillisecond);
} // namespace
