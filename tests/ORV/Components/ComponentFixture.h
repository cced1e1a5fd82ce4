#pragma once
// Shared pieces of the component tests: the small fixtures under tests/ORV/Components/fixtures
// installed beside the demo book, and a view that makes a skeleton each time it enters.

#include "Utils/ORVSpine.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/base/Color.h"
#include "stage/io/FileUtils.h"
#include "stage/loader/ClassReader.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Node.h"
#include "stage/render/Image.h"
#include "stage/testing/Harness.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvtest {

// Copies the fixtures into the harness's writable folder, draws their pictures and adds the
// folder to the search paths (after the book's own). Returns the folder.
inline std::string installComponentFixtures(const stage::testing::Harness& h) {
    namespace fs = std::filesystem;
    const std::string dir = h.writablePath() + "fixtures/";
    fs::copy(stage::testing::Harness::sourceDir() + "/tests/ORV/Components/fixtures", dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::vector<stage::Color4B> star(32 * 32, stage::Color4B(255, 255, 255, 255));
    stage::Image::savePNG(dir + "Spines/commons/p0/spine_commons_p0_stars.png", &star[0].r, 32, 32, false);
    stage::FileUtils::getInstance()->addSearchPath(dir);
    return dir;
}

// Writes a picture of one colour (straight alpha).
inline void writeSolidPicture(const std::string& path, int w, int h, stage::Color4B color) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<stage::Color4B> px(static_cast<std::size_t>(w * h), color);
    stage::Image::savePNG(path, &px[0].r, w, h, false);
}

// A view that makes its skeleton when it enters, as the book's story views do.
class SkeletonOnEnterView : public stage::Node {
public:
    static SkeletonOnEnterView* create() { return stage::createRef<SkeletonOnEnterView>(); }
    void onEnter() override {
        stage::Node::onEnter();
        ++enters;
        if (auto* s = ORVSpine::loadSpineNamed(skeletonName, 1.0f, "", "")) addChild(s);
    }
    void update(float dt) override {
        stage::Node::update(dt);
        ++updates;
    }
    int skeletons() const {
        int n = 0;
        for (stage::Node* c : getChildren())
            n += skeleton::SkeletonAnimation::isSkeletonAnimation(c) ? 1 : 0;
        return n;
    }

    static inline std::string skeletonName = "spine_commons_p0_stars";
    int enters = 0;
    int updates = 0;
};

using SkeletonOnEnterViewReader = stage::ClassReader<SkeletonOnEnterView>;

inline void registerFixtureReaders() {
    stage::SceneLoader::registerReader("SkeletonOnEnterViewReader", &SkeletonOnEnterViewReader::getInstance);
}

} // namespace orvtest
