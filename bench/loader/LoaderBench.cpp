// Scene loading and timeline stepping on the demo book's largest page scene, with plain nodes
// standing in for the book's own classes.

#include "stage/base/Ref.h"
#include "stage/io/FileUtils.h"
#include "stage/loader/ClassReader.h"
#include "stage/loader/SceneLoader.h"
#include "stage/loader/Timeline.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;
using namespace stage;

namespace {

// The largest page scene, relative to the book's root; every class it names gets a reader.
std::string prepareLargestScene() {
    FileUtils::getInstance()->setDefaultResourceRootPath(ORV_BOOK_DIR);
    std::string largest;
    std::uintmax_t size = 0;
    std::error_code ec;
    // The iterator reports errors through ec instead of throwing when the folder can't be opened
    // or a step fails. The loop then ends with the best file so far, or with an empty name if
    // there was none.
    for (auto it = fs::recursive_directory_iterator(fs::path(ORV_BOOK_DIR) / "ORV/escenas", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".csb" && it->file_size() > size) {
            size = it->file_size();
            // Kept relative to the book's root, because the loader gets this name and the root was
            // set above.
            largest = fs::relative(it->path(), ORV_BOOK_DIR).generic_string();
        }
    const std::string text = FileUtils::getInstance()->getStringFromFile(largest);
    // Captures the name alone: "class": "ORVMask" gives ORVMask.
    static const std::regex cls(R"re("class"\s*:\s*"([A-Za-z0-9_]+)")re");
    // Classes that can already be built keep their reader, which also skips names that come up
    // again. Any other name X is registered as "XReader" and built as a plain Node.
    for (std::sregex_iterator m(text.begin(), text.end(), cls), end; m != end; ++m)
        if (!SceneLoader::canBuildClass((*m)[1].str()))
            SceneLoader::registerReader((*m)[1].str() + "Reader", &ClassReader<Node>::getInstance);
    return largest;
}

void BM_LoadPageScene(benchmark::State& state) {
    stage::testing::Harness harness;
    const std::string path = prepareLargestScene();
    for (auto _ : state) {
        Node* root = SceneLoader::createNode(path);
        benchmark::DoNotOptimize(root);
        // The loaded tree belongs to the autorelease pool. Clearing it in each iteration keeps the
        // trees from piling up, and puts their destruction into the measured time.
        AutoreleasePool::current()->clear();
    }
    state.SetLabel(path);
}
BENCHMARK(BM_LoadPageScene)->Unit(benchmark::kMicrosecond);

void BM_TimelineFrames(benchmark::State& state) {
    stage::testing::Harness harness;
    const std::string path = prepareLargestScene();
    Scene* scene = Scene::create();
    Node* root = SceneLoader::createNode(path);
    if (!root) {
        state.SkipWithError("the scene did not load");
        return;
    }
    scene->addChild(root);
    harness.runScene(scene);
    Timeline* timeline = SceneLoader::createTimeline(path);
    root->runAction(timeline);
    // Played in a loop, so that every measured step still has a running timeline however many
    // iterations are made.
    timeline->playFrames(0, timeline->getDuration(), true);
    for (auto _ : state)
        harness.step(1);
    state.SetLabel(path);
}
BENCHMARK(BM_TimelineFrames)->Unit(benchmark::kMicrosecond);

} // namespace
