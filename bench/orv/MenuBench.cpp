// The menu's costs, headless on llvmpipe, as shares of a 16.7 ms frame, the CPU side apart from the
// GL execution: building the strip of the largest chapter, the blurred backdrop at the tablet's and
// the phone's size, the frame in which the menu opens, and a frame of a drag across the phone's
// 44 thumbnails with its scissor clip.

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Menu/ORVMenuScene.h"
#include "Menu/ORVScrollView.h"
#include "Pages/ORVPageControls.h"
#include "stage/base/Mat4.h"
#include "stage/core/Clock.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Renderer.h"
#include "stage/testing/Harness.h"
#include "stage/ui/Button.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {
constexpr double FRAME_MS = 1000.0 / 60.0;
using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

ORVMenuScene* menu() {
    return ORVMenuScene::sharedORVMenuScene();
}

stage::Vec2 centreOf(const stage::Node* node) {
    const stage::Size& size = node->getContentSize();
    return node->convertToWorldSpace(stage::Vec2(size.width / 2, size.height / 2));
}

// Moves the reader to valdemar p1, the largest chapter, and waits for the page.
void toValdemar(orvtest::BookHarness& book) {
    book.manager()->turnToPage(1, 5, 0);
    book.waitForPage();
}

void openMenu(orvtest::BookHarness& book) {
    book.harness().tap(centreOf(book.manager()->pageControls->menuButton));
    for (int i = 0; i < 120 && !menu()->canHideMenu; ++i)
        book.step(1);
}

// One frame as the director runs it, timed in parts: updates and actions, the visit that builds
// the commands, and the GL execution until the driver is done.
struct FrameParts {
    double update = 0, visit = 0, gl = 0;
};

FrameParts timedFrame() {
    stage::Director* director = stage::Director::getInstance();
    stage::Renderer* renderer = director->getRenderer();
    const float dt = 1.0f / 60;
    glFinish();
    stage::Clock::advance(dt);
    const auto t0 = Clock::now();
    director->getScheduler()->update(dt);
    const auto t1 = Clock::now();
    renderer->beginFrame();
    director->getRunningScene()->visit(renderer, stage::Mat4::IDENTITY, 0);
    const auto t2 = Clock::now();
    renderer->render();
    glFinish();
    const auto t3 = Clock::now();
    stage::AutoreleasePool::current()->clear();
    return {msBetween(t0, t1), msBetween(t1, t2), msBetween(t2, t3)};
}

orvtest::BookOptions device(int phone, stage::Size frame = stage::Size(0, 0)) {
    orvtest::BookOptions options{.device = phone ? "iphone" : "ipad", .gl = true};
    options.frame = frame;
    return options;
}

// The strip of valdemar: 27 tablet thumbnails, 44 on the phone. The CPU only: what it draws is
// the drag benchmark's. The first build reads the pictures; later ones find them cached.
void CreateThumbnails(benchmark::State& state) {
    const bool phone = state.range(0) != 0;
    orvtest::BookHarness book(device(phone, phone ? stage::Size(180, 320) : stage::Size(192, 256)));
    toValdemar(book);
    openMenu(book);
    double first = -1, total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        menu()->createThumbnails();
        const double ms = msBetween(start, Clock::now());
        if (first < 0) first = ms;
        total += ms;
        state.PauseTiming();
        book.step(1); // the old strip goes with the frame's pool
        state.ResumeTiming();
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["thumbnails"] = static_cast<double>(menu()->thumbnailsScrollView->getChildrenCount());
    state.counters["first_ms"] = first;
    state.counters["cached_ms"] = mean;
    state.counters["cached_share_of_frame"] = mean / FRAME_MS;
    state.SetLabel(phone ? "phone" : "tablet");
}
BENCHMARK(CreateThumbnails)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// Snapshot, quarter-size reduction and both blur passes. The backdrop has the visible size in
// design units (1536 x 2048, or 640 x 1136 on the phone) whatever the frame, so the book runs on a
// small frame here.
void Backdrop(benchmark::State& state) {
    const bool phone = state.range(0) != 0;
    orvtest::BookHarness book(device(phone, phone ? stage::Size(180, 320) : stage::Size(192, 256)));
    book.manager()->turnToPage(12, 4, 0); // amontillado p12: parallax layers under the blur
    book.waitForPage();
    stage::Renderer* renderer = stage::Director::getInstance()->getRenderer();
    double cpu = 0, gl = 0;
    for (auto _ : state) {
        glFinish();
        const auto t0 = Clock::now();
        menu()->createBlur();
        const auto t1 = Clock::now();
        renderer->render();
        glFinish();
        const auto t2 = Clock::now();
        cpu += msBetween(t0, t1);
        gl += msBetween(t1, t2);
        state.PauseTiming();
        if (menu()->blurSprite) menu()->blurSprite->removeFromParent();
        menu()->blurSprite = nullptr;
        book.step(1);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpu / n;
    state.counters["cpu_share_of_frame"] = cpu / n / FRAME_MS;
    state.counters["gl_ms"] = gl / n;
    state.counters["gl_share_of_frame"] = gl / n / FRAME_MS;
    state.SetLabel(phone ? "640x1136" : "1536x2048");
}
BENCHMARK(Backdrop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// The frame in which the menu opens on valdemar p1, at the tablet's full frame: the press (strip,
// pausing, the backdrop's passes queued), then that frame's updates, visit and GL execution. The
// first opening of a run also compiles the blur's shader: it is reported on its own.
void FrameTheMenuOpensIn(benchmark::State& state) {
    orvtest::BookHarness book(device(0));
    toValdemar(book);
    double first = -1, press = 0, update = 0, visit = 0, gl = 0;
    long counted = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        menu()->showMenu();
        const double pressed = msBetween(t0, Clock::now());
        const FrameParts frame = timedFrame();
        if (first < 0) {
            first = pressed;
        } else {
            press += pressed;
            update += frame.update;
            visit += frame.visit;
            gl += frame.gl;
            ++counted;
        }
        state.PauseTiming();
        for (int i = 0; i < 120 && !menu()->canHideMenu; ++i)
            book.step(1);
        menu()->hideMenu();
        for (int i = 0; i < 120 && !menu()->canShowMenu; ++i)
            book.step(1);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(std::max(1L, counted));
    state.counters["first_press_ms"] = first;
    state.counters["press_ms"] = press / n;
    state.counters["update_ms"] = update / n;
    state.counters["visit_ms"] = visit / n;
    state.counters["cpu_share_of_frame"] = (press + update + visit) / n / FRAME_MS;
    state.counters["gl_ms"] = gl / n;
    state.counters["gl_share_of_frame"] = gl / n / FRAME_MS;
}
BENCHMARK(FrameTheMenuOpensIn)->Unit(benchmark::kMillisecond)->Iterations(4);

// One frame of a finger dragging the phone's 44-thumbnail strip (valdemar, full phone frame).
void FrameOfAStripDrag(benchmark::State& state) {
    orvtest::BookHarness book(device(1));
    toValdemar(book);
    openMenu(book);
    stage::testing::Harness& h = book.harness();
    ORVScrollView* strip = menu()->thumbnailsScrollView.get();
    const stage::Vec2 at = strip->convertToWorldSpace(stage::Vec2(600, 100));
    h.touchDown(1, at);
    book.step(1);
    double update = 0, visit = 0, gl = 0;
    float x = at.x;
    for (auto _ : state) {
        state.PauseTiming();
        x = x > 60 ? x - 4 : at.x; // back to the right edge now and then: a new press
        if (x == at.x) {
            h.touchUp(1, stage::Vec2(60, at.y));
            h.touchDown(1, at);
        } else {
            h.touchMove(1, stage::Vec2(x, at.y));
        }
        state.ResumeTiming();
        const FrameParts frame = timedFrame();
        update += frame.update;
        visit += frame.visit;
        gl += frame.gl;
    }
    h.touchUp(1, stage::Vec2(x, at.y));
    const double n = static_cast<double>(state.iterations());
    state.counters["thumbnails"] = static_cast<double>(strip->getChildrenCount());
    state.counters["update_ms"] = update / n;
    state.counters["visit_ms"] = visit / n;
    state.counters["cpu_share_of_frame"] = (update + visit) / n / FRAME_MS;
    state.counters["gl_ms"] = gl / n;
    state.counters["gl_share_of_frame"] = gl / n / FRAME_MS;
}
BENCHMARK(FrameOfAStripDrag)->Unit(benchmark::kMillisecond)->Iterations(120);
} // namespace
