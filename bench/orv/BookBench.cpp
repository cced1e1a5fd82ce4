// The book's own hot paths: building each page scene from its file (every page of the tablet
// book; the heaviest is reported), and one frame of the running book, drawn headless.

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The valdemar pages 10 to 27 of the tablet (chapter 5), each built and then run for real; the
// counters name the heaviest by build (the scene file plus its entering), by the mean CPU frame
// over 300 frames once the entry has faded, and by the worst frame of a 10 s window. A CPU frame is
// the scheduler's update, the walk and the building of the draw commands, without their GL
// execution.
void ValdemarEndingPages(benchmark::State& state) {
    constexpr int CHAPTER = 5, FIRST = 10, LAST = 27;
    constexpr float DT = 1.0f / 60;
    orvtest::BookHarness book(orvtest::BookOptions{.gl = true});
    ORVManager* m = book.manager();
    stage::Director* director = stage::Director::getInstance();
    stage::Renderer* renderer = director->getRenderer();
    auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    struct Heaviest {
        double ms = 0;
        int page = 0;
        void see(double value, int p) {
            if (value > ms) ms = value, page = p;
        }
    } build, mean, worst;
    for (auto _ : state) {
        build = mean = worst = {};
        for (int page = FIRST; page <= LAST; ++page) {
            m->model->setCurrentChapter(CHAPTER);
            m->model->setCurrentPage(page);
            const std::string path = m->pathForSceneOfPage();
            double built = 0;
            // The first build loads the page's pictures and files; it is not counted.
            for (int i = 0; i < 4; ++i) {
                const auto start = std::chrono::steady_clock::now();
                stage::Scene* scene = m->loadSceneNamed(path);
                scene->onEnter();
                if (i > 0) built += since(start);
                scene->onExit();
                scene->cleanup();
                book.step(1); // the frame's autorelease pool takes the scene
            }
            build.see(built / 3, page);

            book.harness().runScene(m->loadSceneNamed(path));
            book.harness().stepSeconds(3); // past the entry fades
            stage::Scene* scene = director->getRunningScene();
            double total = 0, slowest = 0;
            for (int frame = 0; frame < 600; ++frame) {
                const auto start = std::chrono::steady_clock::now();
                director->getScheduler()->update(DT);
                scene->visit(renderer, stage::Mat4::IDENTITY, 0);
                const double ms = since(start);
                renderer->discard();
                if (frame < 300) total += ms;
                slowest = std::max(slowest, ms);
            }
            mean.see(total / 300, page);
            worst.see(slowest, page);
        }
    }
    state.counters["build_ms"] = build.ms;
    state.counters["build_share_of_frame"] = build.ms / FRAME_MS;
    state.counters["frame_ms"] = mean.ms;
    state.counters["frame_share_of_frame"] = mean.ms / FRAME_MS;
    state.counters["worst_ms"] = worst.ms;
    state.counters["worst_share_of_frame"] = worst.ms / FRAME_MS;
    state.SetLabel("heaviest build: p" + std::to_string(build.page) + ", mean frame: p" +
                   std::to_string(mean.page) + ", worst frame: p" + std::to_string(worst.page));
}
BENCHMARK(ValdemarEndingPages)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
