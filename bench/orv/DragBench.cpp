// The physics pages' frames on the CPU side: sketchbook p7 while its picture is dragged (the
// updates with the physics step, the visit and the command building; no GL execution), and a rope
// of 30 links with its head and ball while the ball pushes it (the physics step and the damping).

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVDragPage.h"
#include "Physics/DraggableBox.h"
#include "Physics/ORVPhysicsChain.h"
#include "Physics/PhysicsShapeCache.h"
#include "stage/base/Mat4.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsWorld.h"
#include "stage/render/Renderer.h"
#include "stage/testing/Harness.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {
// Budget of one 60 Hz frame, about 16.67 ms, against which report() sets the measured mean.
constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr float DT = 1.0f / 60;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the sum of the spans timed inside the loop, so work left outside them, such as moving the
// finger, counts in the benchmark's own time but not in these counters. 600 iterations summing to
// 300 ms give frame_ms 0.5 and share_of_frame 0.03. Zero iterations give 0 rather than a division
// by zero.
void report(benchmark::State& state, double totalMs) {
    const double perFrame = state.iterations() ? totalMs / static_cast<double>(state.iterations()) : 0;
    state.counters["frame_ms"] = perFrame;
    state.counters["share_of_frame"] = perFrame / FRAME_MS;
}

// The finger circles over the page while it holds the picture.
stage::Vec2 circle(const stage::Vec2& centre, float radius, int frame) {
    // 0.05 radians a frame closes the circle in about 126 frames; at radius 300 the finger travels
    // about 15 units each frame, at 500 about 25.
    const float a = static_cast<float>(frame) * 0.05f;
    return centre + stage::Vec2(std::cos(a), std::sin(a)) * radius;
}

void SketchbookP7Dragged(benchmark::State& state) {
    orvtest::BookHarness book(orvtest::BookOptions{.gl = true, .frame = stage::Size(384, 512)});
    ORVManager* m = book.manager();
    // nameOfChapter() counts from 0 and turnToPage() is given the index plus one, so 0 here means
    // that no chapter matched.
    int chapter = 0;
    for (int i = 0; i < m->model->getNumberOfChapters(); ++i)
        if (m->model->nameOfChapter(i) == "sketchbook") chapter = i + 1;
    m->turnToPage(7, chapter, 0);
    book.waitForPage();
    auto* page = dynamic_cast<ORVDragPage*>(m->currentPageNode);
    // The cast gives null for a page of another type, and the run is skipped before anything is
    // dereferenced or timed.
    if (!page || !page->draggable) {
        state.SkipWithError("sketchbook p7 is not a drag page");
        return;
    }
    stage::Node* image = page->getChildByName("background")->getChildByName("image");
    // Read before the finger goes down, because it serves both as the fixed middle of the circle
    // and as the reference for picture_off_centre.
    const stage::Vec2 centre = image->convertToWorldSpaceAR(stage::Vec2::ZERO);
    book.harness().touchDown(1, centre);
    book.step(1);

    stage::Director* director = stage::Director::getInstance();
    stage::Renderer* renderer = director->getRenderer();
    stage::Scene* scene = director->getRunningScene();
    double totalMs = 0;
    int frame = 0;
    for (auto _ : state) {
        book.harness().touchMove(1, circle(centre, 300, ++frame));
        const auto start = Clock::now();
        director->getScheduler()->update(DT);
        scene->visit(renderer, stage::Mat4::IDENTITY, 0);
        // Drops the commands this visit queued, so they don't pile up over the iterations; the
        // cost of dropping them is part of the timed span.
        renderer->discard();
        totalMs += msSince(start);
    }
    report(state, totalMs);
    // Both readings come before touchUp(), while the drag is still on. The finger circles 300
    // units from the centre, so a distance near 0 would mean the picture did not follow it.
    state.counters["fingers"] = static_cast<double>(page->draggable->fingerNodes.size());
    state.counters["picture_off_centre"] = image->convertToWorldSpaceAR(stage::Vec2::ZERO).distance(centre);
    book.harness().touchUp(1, centre);
}
BENCHMARK(SketchbookP7Dragged)->Unit(benchmark::kMicrosecond);

void RopeOf30LinksPushed(benchmark::State& state) {
    stage::testing::Harness h;
    PhysicsShapeCache* cache = PhysicsShapeCache::getInstance();
    // The cache is a shared instance: it is emptied here and again at the end, so shapes don't
    // carry over between benchmarks.
    cache->removeAllShapes();
    if (!cache->addShapesWithFile(std::string(ORV_SOURCE_DIR) +
                                  "/tests/ORV/Physics/fixtures/shapes/shapes.plist")) {
        state.SkipWithError("no shape file");
        return;
    }
    stage::Scene* scene = stage::Scene::createWithPhysics();
    h.runScene(scene);
    ORVPhysicsChain* rope = ORVPhysicsChain::create();
    auto add = [rope](const std::string& name, float y) {
        stage::Node* node = stage::Node::create();
        node->setName(name);
        node->setContentSize(stage::Size(20, 50));
        node->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
        node->setPosition(stage::Vec2(768, y));
        rope->addChild(node);
    };
    add("anchorPoint", 1900);
    for (int i = 1; i <= 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "chain%02d", i);
        // The spacing equals the nodes' height of 50, so the links meet end to end: chain01 is
        // centred at 1875, its top edge on the anchor's centre at 1900, chain30 at 425 and the
        // head at 375.
        add(name, 1900 - 25 - 50.0f * (i - 1));
    }
    add("head", 1900 - 25 - 50.0f * 30);
    rope->scheduleUpdate();
    // The rope enters the running scene only after its 32 children have been added.
    scene->addChild(rope);
    h.stepSeconds(2); // hanging
    h.touchDown(1, stage::Vec2(300, 1000));
    h.step(1);

    stage::Scheduler* scheduler = stage::Director::getInstance()->getScheduler();
    double totalMs = 0;
    int frame = 0;
    for (auto _ : state) {
        // The circle spans x 268 to 1268 and y 700 to 1700, so each turn crosses the rope's
        // resting line at x 768 twice, once from either side.
        h.touchMove(1, circle(stage::Vec2(768, 1200), 500, ++frame));
        const auto start = Clock::now();
        scheduler->update(DT); // the rope's damping, then the world's four steps
        totalMs += msSince(start);
    }
    report(state, totalMs);
    state.counters["bodies"] = static_cast<double>(scene->getPhysicsWorld()->getAllBodies().size());
    h.touchUp(1, stage::Vec2(768, 1200));
    cache->removeAllShapes();
}
BENCHMARK(RopeOf30LinksPushed)->Unit(benchmark::kMicrosecond);
} // namespace
