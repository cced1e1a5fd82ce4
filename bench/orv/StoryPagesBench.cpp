// The pages of the cover, alone, dorado, credits, sketchbook and amontillado story classes on
// both devices (amontillado's pages 15 to 24 by their number on each), and the valdemar pages on
// the tablet: building a page's scene (the
// scene file through the page manager, then entering it up to the end of the page's onEnter:
// skeletons, particle pre-warms, lights) and one frame's CPU work on it (updates, the walk and the
// building of the draw commands, not their GL execution).

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Utils/ORVParallax2.h"
#include "stage/core/Director.h"
#include "stage/core/GLView.h"
#include "stage/core/Scheduler.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace {
constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr float DT = 1.0f / 60.0f;

struct Page {
    const char* chapter;
    int page;
    int phonePage = 0; // the phone book's number where it differs
    int on(const std::string& device) const { return device == "iphone" && phonePage ? phonePage : page; }
};
// Amontillado's pages: 1 to 14 are this range on the tablet, 1 to 16 on the phone; then the
// classes of pages 15 to 24, by their numbers on each.
// clang-format off
const Page PAGES[] = {{"cover", 1},        {"cover", 2},        {"alone", 1},        {"alone", 2},
                      {"alone", 3},        {"alone", 4},        {"alone", 5},        {"dorado", 1},
                      {"dorado", 2},       {"dorado", 3},       {"dorado", 4},       {"dorado", 5},
                      {"credits", 1},      {"credits", 2},      {"sketchbook", 1},   {"sketchbook", 14},
                      {"amontillado", 1},  {"amontillado", 2},  {"amontillado", 3},  {"amontillado", 4},
                      {"amontillado", 5},  {"amontillado", 6},  {"amontillado", 7},  {"amontillado", 8},
                      {"amontillado", 9},  {"amontillado", 10}, {"amontillado", 11}, {"amontillado", 12},
                      {"amontillado", 13}, {"amontillado", 14}, {"amontillado", 15}, {"amontillado", 16},
                      {"amontillado", 15, 17}, {"amontillado", 16, 18}, {"amontillado", 17, 20},
                      {"amontillado", 18, 21}, {"amontillado", 19, 22}, {"amontillado", 20, 23},
                      {"amontillado", 21, 24}, {"amontillado", 22, 26}, {"amontillado", 23, 32},
                      {"amontillado", 24, 33}};
// clang-format on
const char* const DEVICES[] = {"ipad", "iphone"};
// The valdemar pages, on the tablet only (the phone numbers them its own way).
const Page VALDEMAR[] = {{"valdemar", 1},  {"valdemar", 2},  {"valdemar", 3},  {"valdemar", 4},
                         {"valdemar", 5},  {"valdemar", 6},  {"valdemar", 7},  {"valdemar", 8},
                         {"valdemar", 9},  {"valdemar", 10}, {"valdemar", 11}, {"valdemar", 12},
                         {"valdemar", 13}, {"valdemar", 14}, {"valdemar", 15}, {"valdemar", 16},
                         {"valdemar", 17}, {"valdemar", 18}, {"valdemar", 19}, {"valdemar", 20},
                         {"valdemar", 21}, {"valdemar", 22}, {"valdemar", 23}, {"valdemar", 24},
                         {"valdemar", 25}, {"valdemar", 26}, {"valdemar", 27}};

// PAGES, then VALDEMAR.
const Page& pageAt(std::int64_t index) {
    const auto shared = static_cast<std::int64_t>(std::size(PAGES));
    return index < shared ? PAGES[index] : VALDEMAR[index - shared];
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The mean of `total` over the run's iterations as `counter` in ms and as a share of a frame.
void report(benchmark::State& state, double total, const char* counter, const std::string& label) {
    const double ms = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
    state.counters[counter] = ms;
    state.counters["share_of_frame"] = ms / FRAME_MS;
    state.SetLabel(label);
}

// One book per device for the whole run: opening it takes longer than everything measured.
orvtest::BookHarness& bookOn(const std::string& device) {
    static std::unique_ptr<orvtest::BookHarness> book;
    static std::string open;
    if (!book || open != device) {
        book.reset();
        ORVManager::destroyInstance();
        book = std::make_unique<orvtest::BookHarness>(orvtest::BookOptions{.device = device, .gl = true});
        open = device;
    }
    return *book;
}

void moveTo(ORVManager* m, const Page& p) {
    for (int i = 0; i < m->model->getNumberOfChapters(); ++i)
        if (m->model->nameOfChapter(i) == p.chapter) {
            m->model->setCurrentChapter(i + 1);
            m->model->setCurrentPage(p.on(m->model->getDevice()));
        }
}

std::string name(const std::string& device, const Page& p) {
    return device + " " + p.chapter + " p" + std::to_string(p.on(device));
}

void SceneBuild(benchmark::State& state) {
    const std::string device = DEVICES[state.range(0)];
    const Page& p = pageAt(state.range(1));
    orvtest::BookHarness& book = bookOn(device);
    ORVManager* m = book.manager();
    moveTo(m, p);
    const std::string path = m->pathForSceneOfPage();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        stage::Scene* scene = m->loadSceneNamed(path);
        scene->onEnter();
        total += msSince(start);
        scene->onExit();
        scene->cleanup();
        book.step(1); // the frame's autorelease pool takes the scene
    }
    report(state, total, "build_ms", name(device, p));
}

// Shows the page for real and settles it.
stage::Scene* showPage(orvtest::BookHarness& book, const Page& p) {
    ORVManager* m = book.manager();
    moveTo(m, p);
    stage::Scene* scene = m->loadSceneNamed(m->pathForSceneOfPage());
    book.harness().runScene(scene);
    book.harness().stepSeconds(1);
    return stage::Director::getInstance()->getRunningScene();
}

double cpuFrame(stage::Scene* scene) {
    stage::Director* director = stage::Director::getInstance();
    stage::Renderer* renderer = director->getRenderer();
    const auto start = std::chrono::steady_clock::now();
    director->getScheduler()->update(DT);
    scene->visit(renderer, stage::Mat4::IDENTITY, 0);
    const double ms = msSince(start);
    renderer->discard();
    return ms;
}

void FrameCpu(benchmark::State& state) {
    const std::string device = DEVICES[state.range(0)];
    const Page& p = pageAt(state.range(1));
    orvtest::BookHarness& book = bookOn(device);
    stage::Scene* scene = showPage(book, p);
    double total = 0;
    for (auto _ : state)
        total += cpuFrame(scene);
    report(state, total, "frame_ms", name(device, p));
    state.counters["queues"] = stage::Director::getInstance()->getRenderer()->isActive();
}

// dorado p5 while the raven flies and a finger drags the parallax layers to and fro.
void FrameCpuDoradoP5InFlight(benchmark::State& state) {
    const std::string device = DEVICES[state.range(0)];
    orvtest::BookHarness& book = bookOn(device);
    stage::Scene* scene = showPage(book, {"dorado", 5});
    stage::GLView* view = stage::Director::getInstance()->getOpenGLView();
    const bool ipad = device == "ipad";
    const stage::Vec2 raven = ipad ? stage::Vec2(1200, 1300) : stage::Vec2(500, 721);
    const stage::Vec2 finger = ipad ? stage::Vec2(400, 800) : stage::Vec2(170, 400);
    double total = 0;
    long frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A flight every 4 s; the finger sweeps 300 points and back every second.
        if (frame % 240 == 0) {
            view->injectTouchBegin(2, raven);
            view->injectTouchEnd(2, raven);
        }
        if (frame % 60 == 0) view->injectTouchBegin(1, finger);
        const float phase = static_cast<float>(frame % 60) / 60;
        view->injectTouchMove(1, finger + stage::Vec2(300 * (phase < 0.5f ? phase * 2 : 2 - phase * 2), 0));
        if (frame % 60 == 59) view->injectTouchEnd(1, finger);
        ++frame;
        state.ResumeTiming();
        total += cpuFrame(scene);
    }
    report(state, total, "frame_ms", device + " dorado p5 in flight, dragged");
}

// valdemar p4 with the dossier flung about, p7 with the old man coughing and p20 with the storm
// striking, each touched again every second (a tap does nothing while the reaction runs).
void FrameCpuValdemarInPlay(benchmark::State& state) {
    const Page page{"valdemar", static_cast<int>(state.range(0))};
    orvtest::BookHarness& book = bookOn("ipad");
    stage::Scene* scene = showPage(book, page);
    stage::GLView* view = stage::Director::getInstance()->getOpenGLView();
    const stage::Vec2 tap = page.page == 7 ? stage::Vec2(768, 1050) : stage::Vec2(768, 1000);
    const stage::Node* dossier = nullptr;
    if (page.page == 4)
        dossier = book.manager()->currentPageNode->getChildByName("background")->getChildByName("dossier");
    stage::Vec2 from = tap, throwBy;
    double total = 0;
    long frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long phase = frame % 60;
        if (dossier) {
            // Flung over 3 frames from wherever it glided to, to and fro.
            if (phase == 0) {
                from = dossier->getPosition();
                throwBy = stage::Vec2(frame % 120 ? 100 : -100, 30);
                view->injectTouchBegin(1, from);
            } else if (phase <= 3) {
                view->injectTouchMove(1, from + throwBy * static_cast<float>(phase));
            } else if (phase == 4) {
                view->injectTouchEnd(1, from + throwBy * 3);
            }
        } else if (phase == 0) {
            view->injectTouchBegin(1, tap);
        } else if (phase == 3) {
            view->injectTouchEnd(1, tap);
        }
        ++frame;
        state.ResumeTiming();
        total += cpuFrame(scene);
    }
    report(state, total, "frame_ms", "ipad valdemar p" + std::to_string(page.page) + " in play");
}

// The ending of amontillado at a moment of its script: while the light sinks (the ambient set
// every frame) or after 28 s, when the second light is on.
void FrameCpuAmontilladoP24(benchmark::State& state) {
    const std::string device = DEVICES[state.range(0)];
    orvtest::BookHarness& book = bookOn(device);
    stage::Scene* scene = showPage(book, {"amontillado", 24, 33});
    book.harness().stepSeconds(static_cast<double>(state.range(1)) - 1);
    double total = 0;
    for (auto _ : state)
        total += cpuFrame(scene);
    report(state, total, "frame_ms", device + " amontillado p24 at " + std::to_string(state.range(1)) + " s");
}

void everyPage(benchmark::internal::Benchmark* b) {
    for (int d = 0; d < 2; ++d)
        for (int p = 0; p < static_cast<int>(std::size(PAGES)); ++p)
            b->Args({d, p});
    for (int p = 0; p < static_cast<int>(std::size(VALDEMAR)); ++p)
        b->Args({0, static_cast<int>(std::size(PAGES)) + p});
}
} // namespace

BENCHMARK(SceneBuild)->Apply(everyPage)->Unit(benchmark::kMillisecond)->Iterations(5);
// 600 frames (10 s of the page): a page that turns by itself later (amontillado p24 at 41 s) is
// still the one shown.
BENCHMARK(FrameCpu)->Apply(everyPage)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(FrameCpuValdemarInPlay)->Arg(4)->Arg(7)->Arg(20)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(FrameCpuDoradoP5InFlight)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(480);
// 240 frames: 4 s of the script, within the dimming (6-26 s) and before the own turn at 41 s.
BENCHMARK(FrameCpuAmontilladoP24)
    ->ArgsProduct({{0, 1}, {12, 29}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(240);
