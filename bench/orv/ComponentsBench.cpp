// The page components' cost as shares of the 16.7 ms frame: a frame of sketchbook p4 while a
// finger scratches (the CPU side, and the GL execution of its full-screen canvas pass on the
// driver), a frame of dorado p5 during a drag over its ten layers, a frame of credits p2 (a mask
// holding a parallax container), and a finger-painting move of 100 points into a full-screen
// canvas (CPU side and GL execution).

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVTextPage.h"
#include "Utils/ORVClippingNode.h"
#include "Utils/ORVDraw.h"
#include "Utils/ORVMask.h"
#include "Utils/ORVParallax2.h"
#include "Utils/ORVScratch.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/io/UserDefault.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Renderer.h"
#include "stage/testing/GLHarness.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {
constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr float DT = 1.0f / 60.0f;

// Milliseconds as a double, the unit of FRAME_MS and of the totals given to report.
double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

stage::Scene* runningScene() {
    return stage::Director::getInstance()->getRunningScene();
}

// Updates and the walk that builds the commands; the commands are dropped unexecuted.
double cpuFrame(stage::Renderer* renderer) {
    const auto start = std::chrono::steady_clock::now();
    stage::Director::getInstance()->getScheduler()->update(DT);
    runningScene()->visit(renderer, stage::Mat4::IDENTITY, 0);
    // Read before the discard, so that dropping the commands is not counted. The discard itself is
    // needed because nothing here executes the queue, which would otherwise carry over into the
    // next frame.
    const double ms = msSince(start);
    renderer->discard();
    return ms;
}

// The execution on the driver alone of what is queued.
double execute(stage::Renderer* renderer) {
    // Finishes GL work that is still pending, such as uploads made while the commands were built,
    // so that it isn't charged to the render below.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    renderer->render();
    // Without this wait the time would cover only the issuing of the calls, not their execution.
    glFinish();
    return msSince(start);
}

// Updates and the walk, then their execution.
double glFrame(stage::Renderer* renderer) {
    // Only what execute measures is returned: the update and the visit have to run to fill the
    // queue, but their time is left out.
    renderer->beginFrame();
    stage::Director::getInstance()->getScheduler()->update(DT);
    runningScene()->visit(renderer, stage::Mat4::IDENTITY, 0);
    return execute(renderer);
}

// The tablet book opened on a page at full size, its draw queue empty.
std::unique_ptr<orvtest::BookHarness> bookOn(int chapter, int page) {
    // Registered before the book launches, so that its pages are built with the real classes. The
    // lookups of ORVParallax2 and ORVMask further down depend on it.
    stage::SceneLoader::registerReader("ORVParallax2Reader", &ORVParallax2Reader::getInstance);
    stage::SceneLoader::registerReader("ORVMaskReader", &ORVMaskReader::getInstance);
    orvtest::BookOptions options;
    options.gl = true;
    // The book must not open yet: the chapter and page are written to the user defaults first, and
    // launch() comes after them.
    options.open = false;
    auto book = std::make_unique<orvtest::BookHarness>(options);
    stage::UserDefault::getInstance()->setIntegersForKeys(
        {{"currentChapter", chapter}, {"currentPage", page}});
    stage::UserDefault::getInstance()->setIntegerForKey("counterSession", 5);
    book->launch();
    book->waitForPage();
    book->harness().stepSeconds(2);
    // Drops what the waiting and stepping may have left queued, so that the first measured frame
    // holds only its own commands.
    stage::Director::getInstance()->getRenderer()->discard();
    return book;
}

stage::Renderer* rendererOf(orvtest::BookHarness& book) {
    // The cast is unchecked and is valid only for a book opened with gl set, as bookOn does.
    return static_cast<stage::testing::GLHarness&>(book.harness()).renderer();
}

void report(benchmark::State& state, double total, const char* name) {
    // Takes a total in milliseconds and allows for a run without iterations. The share is a
    // fraction, not a percentage: 2.5 ms per frame gives 0.15.
    const double perFrame = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
    state.counters[name] = perFrame;
    state.counters["share_of_frame"] = perFrame / FRAME_MS;
}

// A finger down on sketchbook p4, moving a little every frame.
struct Scratching {
    // The finger goes down as soon as the object is made, and h refers into the book, so a
    // Scratching must not outlive it. In the benchmarks it is declared after the book and so
    // destroyed first.
    explicit Scratching(orvtest::BookHarness& book) : h(book.harness()) { h.touchDown(1, at); }
    void move() {
        // x runs 407, 414 and so on to 1002, then jumps back to 400 in a single move. The runs
        // with fixed iterations never get that far: 50 moves end at 750.
        at.x = at.x > 1000 ? 400 : at.x + 7;
        h.touchMove(1, at);
    }
    stage::testing::Harness& h;
    stage::Vec2 at{400, 1000};
};

void ScratchFrameCpu(benchmark::State& state) {
    auto book = bookOn(7, 4);
    Scratching finger(*book);
    double total = 0;
    for (auto _ : state) {
        // The touch is sent before cpuFrame starts its clock, so the figure holds the update and
        // visit that follow it, not the handling of the event.
        finger.move();
        total += cpuFrame(rendererOf(*book));
    }
    report(state, total, "cpu_ms");
    state.SetLabel(book->position());
}
BENCHMARK(ScratchFrameCpu)->Unit(benchmark::kMicrosecond);

void ScratchFrameGlExecution(benchmark::State& state) {
    auto book = bookOn(7, 4);
    Scratching finger(*book);
    double total = 0;
    for (auto _ : state) {
        finger.move();
        const double ms = glFrame(rendererOf(*book));
        total += ms;
        // The benchmark uses manual time, which is given in seconds, hence the division.
        state.SetIterationTime(ms / 1000.0);
    }
    report(state, total, "gl_ms");
    state.SetLabel(book->position());
}
BENCHMARK(ScratchFrameGlExecution)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The layer's canvas pass alone (the brush stamped into the 1536 x 2048 canvas, alpha only).
void ScratchPassGlExecution(benchmark::State& state) {
    auto book = bookOn(7, 4);
    Scratching finger(*book);
    // Null when the page or its layer isn't there. The loop then runs without a canvas pass and
    // the label says "no layer".
    auto* scratch = book->page() ? book->page()->getChildByName<ORVScratch>("scratch") : nullptr;
    stage::Renderer* renderer = rendererOf(*book);
    double total = 0;
    for (auto _ : state) {
        finger.move();
        // Updating the layer directly, with neither the scheduler nor a visit of the scene, keeps
        // the rest of the page out of the queue that execute runs.
        if (scratch) scratch->update(DT);
        const double ms = execute(renderer);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    report(state, total, "gl_ms");
    state.SetLabel(scratch && scratch->touching ? "scratching" : "no layer");
}
BENCHMARK(ScratchPassGlExecution)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

// The container of the page, set up with the page's values unless the page did it already.
ORVParallax2* parallaxOf(stage::Node* holder, const std::vector<stage::Vec2>& ratios, float r, float l,
                         float t, float b, bool ix, bool iy, float factor, float dead) {
    // A null holder or a missing child gives null, which callers must allow for. A container whose
    // parallaxNode is already set is returned as it is, so its layers aren't set up a second time.
    auto* container = holder ? holder->getChildByName<ORVParallax2>("parallaxContainer") : nullptr;
    if (container && !container->parallaxNode)
        container->initWithRatios(ratios, r, l, t, b, ix, iy, factor, dead, true);
    return container;
}

void DoradoDragFrameCpu(benchmark::State& state) {
    auto book = bookOn(3, 5);
    // One ratio pair for each of the page's ten layers, in their order.
    ORVParallax2* container = parallaxOf(book->page(),
                                         {{0, 0},
                                          {1.8f, 0.5f},
                                          {1.1f, 0.5f},
                                          {1.8f, 0.5f},
                                          {1.1f, 0.8f},
                                          {1.8f, 0},
                                          {1.8f, 0},
                                          {3.5f, 1.3f},
                                          {3.5f, 1.3f},
                                          {0, 0}},
                                         40, -40, 40, -80, false, false, 0.07f, 0.15f);
    stage::testing::Harness& h = book->harness();
    stage::Vec2 at(300, 1000);
    h.touchDown(1, at);
    double total = 0;
    float direction = 6;
    for (auto _ : state) {
        // The finger sweeps to and fro. From 300 it climbs to 1206, turns and goes back to 1200,
        // then falls to 294 and turns again. One step back always returns it to the limit, so it
        // can't flip on every frame.
        if (at.x > 1200 || at.x < 300) direction = -direction;
        at.x += direction;
        h.touchMove(1, at);
        total += cpuFrame(rendererOf(*book));
    }
    report(state, total, "cpu_ms");
    // The count is read from the live node, so the label shows how many layers were really moved.
    state.SetLabel(container ? std::to_string(container->parallaxNode->getChildrenCount()) + " layers"
                             : "no container");
}
BENCHMARK(DoradoDragFrameCpu)->Unit(benchmark::kMicrosecond);

void CreditsMaskFrameCpu(benchmark::State& state) {
    auto book = bookOn(6, 2);
    // Each step of this lookup allows for a missing node. The parallax container hangs under the
    // mask's clipping node, not directly under the page, so the search has to start there.
    stage::Node* background = book->page() ? book->page()->getChildByName("background") : nullptr;
    auto* mask = background ? background->getChildByName<ORVMask>("maskContainer") : nullptr;
    ORVParallax2* container = mask && mask->clippingNode
                                  ? parallaxOf(mask->clippingNode, {{4, 1.5f}, {2, 0.5f}}, 16, -16, 40, -40,
                                               true, false, 0.07f, 0.5f)
                                  : nullptr;
    double total = 0;
    // No touch is sent here: the figure is that of a page left to its own updates.
    for (auto _ : state)
        total += cpuFrame(rendererOf(*book));
    report(state, total, "cpu_ms");
    // The first label appears only if the background, the mask, its clipping node and the
    // container were all found.
    state.SetLabel(container ? "mask with parallax" : "no mask");
}
BENCHMARK(CreditsMaskFrameCpu)->Unit(benchmark::kMicrosecond);

// A full-screen painting component, and one move of 100 points (100 dabs) per frame.
struct Painting {
    Painting() {
        stage::testing::HarnessOptions options;
        options.frameSize = stage::Size(1536, 2048);
        options.resourceRoot = orvtest::demoBookPath();
        harness = std::make_unique<stage::testing::GLHarness>(options);
        stage::Scene* scene = stage::Scene::create();
        draw = ORVDraw::create();
        scene->addChild(draw);
        harness->runScene(scene);
        // The touch comes after runScene, when the component is part of the running scene and can
        // receive it. All later moves continue this one stroke.
        harness->touchDown(1, at);
    }
    void move() {
        // y goes from 200 to 1900 in steps of 100 and then back to 200 in one move of 1700 points.
        // That longer move comes once in 18, so the GL run of 20 iterations contains exactly one.
        at.y = at.y > 1800 ? 200 : at.y + 100;
        harness->touchMove(1, at);
    }
    std::unique_ptr<stage::testing::GLHarness> harness;
    // Not owned here: the component lives as a child of the scene.
    ORVDraw* draw = nullptr;
    stage::Vec2 at{768, 200};
};

void PaintingMoveCpu(benchmark::State& state) {
    Painting p;
    stage::Renderer* renderer = p.harness->renderer();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The move is inside the clock, unlike in ScratchFrameCpu, because handling the stroke is
        // part of the cost wanted here. The scheduler isn't run.
        p.move();
        runningScene()->visit(renderer, stage::Mat4::IDENTITY, 0);
        total += msSince(start);
        renderer->discard();
    }
    report(state, total, "cpu_ms");
}
BENCHMARK(PaintingMoveCpu)->Unit(benchmark::kMicrosecond);

void PaintingMoveGlExecution(benchmark::State& state) {
    Painting p;
    stage::Renderer* renderer = p.harness->renderer();
    double total = 0;
    for (auto _ : state) {
        renderer->beginFrame();
        // Sent after beginFrame, so that whatever the stroke queues belongs to this frame and is
        // executed together with the visit's commands.
        p.move();
        runningScene()->visit(renderer, stage::Mat4::IDENTITY, 0);
        // Only the execution is timed; the move and the visit before it are not.
        const double ms = execute(renderer);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    report(state, total, "gl_ms");
}
BENCHMARK(PaintingMoveGlExecution)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace
