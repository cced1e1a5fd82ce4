// A frame of skeletons: 20 skeletons of 30 bones and 40 attachments (30 regions, 10 weighted
// meshes), each updated (state, pose, world transforms) and drawn into the renderer's queue.
// "frame_share" is the time of one such frame over the 16.7 ms of a 60 Hz frame.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "skeleton/SkeletonAnimation.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Image.h"
#include "stage/render/Renderer.h"
#include "stage/testing/GLHarness.h"

namespace {

// The four counts must fit the generated names. Slots number REGIONS + MESHES = 40 and the slot
// index is taken modulo BONES, so the values can change freely as long as BONES stays at least 1.
constexpr int BONES = 30, REGIONS = 30, MESHES = 10, SKELETONS = 20;

// Builds the whole skeleton as JSON text. The sections refer to each other by generated names, so
// slot "s5", its attachment "a5" and its bone "b5" must be spelled the same way in every loop.
std::string skeletonJson() {
    std::string j = "{\"bones\": [{\"name\": \"b0\"}";
    // The parent (i - 1) / 2 makes a binary tree: b1 and b2 hang from b0, and b29 from b14. A
    // parent's index is lower than its child's, so it is listed first.
    for (int i = 1; i < BONES; ++i)
        j += ",{\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string((i - 1) / 2) +
             "\", \"x\": 12, \"rotation\": " + std::to_string(i * 7) + "}";
    j += "], \"slots\": [";
    for (int i = 0; i < REGIONS + MESHES; ++i)
        j += std::string(i ? "," : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"b" +
             std::to_string(i % BONES) + "\", \"attachment\": \"a" + std::to_string(i) + "\"}";
    j += "], \"skins\": {\"default\": {";
    for (int i = 0; i < REGIONS + MESHES; ++i) {
        std::string region = "r" + std::to_string(i % 4);
        j += std::string(i ? "," : "") + "\"s" + std::to_string(i) + "\": {\"a" + std::to_string(i) + "\": ";
        if (i < REGIONS) {
            j += "{\"path\": \"" + region + "\", \"x\": 4, \"width\": 16, \"height\": 16}}";
        } else {
            // 8 vertices around a ring, each weighted over two bones.
            std::string uvs, vertices, triangles;
            int b1 = i % BONES, b2 = (i + 1) % BONES;
            for (int v = 0; v < 8; ++v) {
                uvs += std::string(v ? "," : "") + (v % 2 ? "0.9" : "0.1") + "," + (v < 4 ? "0.1" : "0.9");
                // Nine numbers a vertex: the bone count, then index, x, y and weight for each
                // bone. The weights add up to 1. For slot 30 and v = 3 this writes
                // 2,0,6,4,0.5,1,3,3,0.5.
                vertices += std::string(v ? "," : "") + "2," + std::to_string(b1) + "," +
                            std::to_string(v * 2) + ",4,0.5," + std::to_string(b2) + ",3," +
                            std::to_string(v) + ",0.5";
                // A fan around vertex 0: v = 0 gives 0,1,2 and v = 5 gives 0,6,7, so the 8
                // vertices make 6 triangles.
                if (v < 6)
                    triangles += std::string(v ? "," : "") + "0," + std::to_string(v + 1) + "," +
                                 std::to_string(v + 2);
            }
            j += "{\"type\": \"mesh\", \"path\": \"" + region + "\", \"uvs\": [" + uvs +
                 "], \"triangles\": [" + triangles + "], \"vertices\": [" + vertices + "], \"hull\": 8}}";
        }
    }
    j += "}}, \"animations\": {\"idle\": {\"bones\": {";
    // Every bone gets keys, so no bone is skipped when the pose is applied. The last key is at
    // time 1, which makes the loop one second long.
    for (int i = 0; i < BONES; ++i)
        j += std::string(i ? "," : "") + "\"b" + std::to_string(i) +
             "\": {\"rotate\": [{\"time\": 0, \"angle\": 0, \"curve\": [0.25, 0, 0.75, 1]}, {\"time\": 0.5, "
             "\"angle\": 20}, {\"time\": 1, \"angle\": 0}], \"translate\": [{\"time\": 0}, {\"time\": 1, "
             "\"x\": 3}]}";
    j += "}}}}";
    return j;
}

// The page name must match the PNG written below, and r0 to r3 must match the paths in the JSON.
// r2 is rotated so that this case is measured too.
const char* ATLAS = "page.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                    "r0\n  xy: 0, 0\n  size: 16, 16\nr1\n  xy: 16, 0\n  size: 16, 16\n"
                    "r2\n  rotate: true\n  xy: 32, 0\n  size: 16, 16\nr3\n  xy: 0, 16\n  size: 16, 16\n";

void BM_SkeletonFrame(benchmark::State& state) {
    stage::testing::HarnessOptions options;
    options.frameSize = stage::Size(512, 512);
    stage::testing::GLHarness harness(options);
    std::string root = harness.resourceRoot();
    std::vector<uint8_t> pixels(64 * 64 * 4, 200);
    stage::Image::savePNG(root + "page.png", pixels.data(), 64, 64, false);
    // Each temporary stream closes at the end of its statement, so both files are complete on disk
    // before the first skeleton is loaded.
    std::ofstream(root + "bench.atlas") << ATLAS;
    std::ofstream(root + "bench.json") << skeletonJson();
    stage::Scene* scene = stage::Scene::create();
    harness.runScene(scene);
    std::vector<skeleton::SkeletonAnimation*> nodes;
    for (int i = 0; i < SKELETONS; ++i) {
        auto* node = skeleton::SkeletonAnimation::createWithJsonFile("bench.json", "bench.atlas", 1.0f);
        if (!node) {
            state.SkipWithError("the benchmark skeleton did not load");
            return;
        }
        node->setPosition({25.0f * i, 200});
        // The start times run from 0 to 0.95 s in steps of 0.05, so the skeletons sample different
        // points of the one-second clip.
        node->setAnimation(0, "idle", true)->setTrackTime(0.05f * i);
        scene->addChild(node);
        nodes.push_back(node);
    }
    stage::Renderer* renderer = harness.renderer();
    stage::Mat4 identity;
    for (auto _ : state) {
        if (renderer) renderer->beginFrame();
        for (auto* node : nodes) {
            node->update(1.0f / 60);
            node->visit(renderer, identity, stage::FLAGS_TRANSFORM_DIRTY);
        }
        benchmark::ClobberMemory();
    }
    // The rate divides the value by the elapsed time and the inversion turns it over, leaving
    // seconds per iteration times 60. 1000 iterations in one second give 1 / (1000 / 60) = 0.06.
    state.counters["frame_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["gl"] = harness.hasGL() ? 1 : 0;
}
BENCHMARK(BM_SkeletonFrame)->Unit(benchmark::kMicrosecond);

} // namespace
