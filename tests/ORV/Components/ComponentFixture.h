#pragma once
// Shared pieces of the component tests: the small fixtures under tests/ORV/Components/fixtures
// installed beside the demo book, and a view that makes a skeleton each time it enters.

#include "Utils/ORVMaskChild.h"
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

// Writes a picture (straight alpha) of the colours `at(x, y)` gives, rows from the top.
inline void writePicture(const std::string& path, int w, int h,
                         const std::function<stage::Color4B(int, int)>& at) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<stage::Color4B> px(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y * w + x)] = at(x, y);
    stage::Image::savePNG(path, &px[0].r, w, h, false);
}

// Copies the fixtures into the harness's writable folder, draws their pictures and adds the
// folder to the search paths (after the book's own). Returns the folder.
inline std::string installComponentFixtures(const stage::testing::Harness& h) {
    namespace fs = std::filesystem;
    const std::string dir = h.writablePath() + "fixtures/";
    fs::copy(stage::testing::Harness::sourceDir() + "/tests/ORV/Components/fixtures", dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    writePicture(dir + "Spines/commons/p0/spine_commons_p0_stars.png", 32, 32,
                 [](int, int) { return stage::Color4B(255, 255, 255, 255); });
    writePicture(dir + "Images/fixture_red.png", 128, 128,
                 [](int, int) { return stage::Color4B(255, 0, 0, 255); });
    writePicture(dir + "Images/fixture_green.png", 64, 64,
                 [](int, int) { return stage::Color4B(0, 255, 0, 255); });
    // An opaque white ellipse filling 96 x 48, transparent around it.
    writePicture(dir + "Images/fixture_ellipse.png", 96, 48, [](int x, int y) {
        const float dx = (x + 0.5f - 48) / 48, dy = (y + 0.5f - 24) / 24;
        return dx * dx + dy * dy <= 1 ? stage::Color4B(255, 255, 255, 255) : stage::Color4B(0, 0, 0, 0);
    });
    stage::FileUtils::getInstance()->addSearchPath(dir);
    return dir;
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

// Counts the mask's notices.
class MaskChildProbe : public stage::Node, public ORVMaskChild {
public:
    static MaskChildProbe* create() { return stage::createRef<MaskChildProbe>(); }
    void addedToMask() override { ++notices; }
    int notices = 0;
};

using MaskChildProbeReader = stage::ClassReader<MaskChildProbe>;

inline void registerFixtureReaders() {
    stage::SceneLoader::registerReader("SkeletonOnEnterViewReader", &SkeletonOnEnterViewReader::getInstance);
    stage::SceneLoader::registerReader("MaskChildProbeReader", &MaskChildProbeReader::getInstance);
}

} // namespace orvtest
