/*
 * Supplies skeleton data with an atlas that needs no image files, then drives the loaded data
 * through the running scene. Region names are collected from the book's atlas files and written
 * into one atlas text, whose page comes from a generated texture. Posing depends on the shared
 * engine having a running scene.
 */
#include "SkeletonFixture.h"

#include "FuzzSupport.h"
#include "skeleton/Animation.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/Skin.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Texture2D.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace orvfuzz {

namespace fs = std::filesystem;

stage::RefPtr<stage::Ref> madeUpPage(const std::string&, skeleton::AtlasPage& page) {
    // Missing or extreme sizes become 64 by 64. The page size is independent of the texture, which
    // stays 16 by 16.
    if (page.width <= 0 || page.height <= 0 || page.width > 4096 || page.height > 4096) {
        page.width = 64;
        page.height = 64;
    }
    const std::vector<uint8_t> pixels(16 * 16 * 4, 0xff);
    auto* texture = new stage::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), stage::Texture2D::PixelFormat::RGBA8888, 16, 16);
    // The pointer takes its own reference before release drops the one from new, so the texture
    // lives on with a single owner.
    stage::RefPtr<stage::Ref> kept(texture);
    texture->release();
    return kept;
}

skeleton::Atlas* everyBookRegion() {
    static skeleton::Atlas* atlas = [] {
        // A set, because several atlas files may name the same region.
        std::set<std::string> names;
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(sourceDir() + "book/Spines", ec))
            if (entry.path().extension() == ".atlas") files.push_back(entry.path());
        for (const fs::path& file : files) {
            std::ifstream in(file);
            std::string line, previous;
            // A region's name is the line above its first indented property.
            while (std::getline(in, line)) {
                // Matches only a line starting with exactly this text: "arm" followed by "
                // rotate: false" adds "arm".
                if (line.rfind("  rotate:", 0) == 0 && !previous.empty()) names.insert(previous);
                previous = line;
            }
        }
        std::ostringstream text;
        text << "fuzz.png\nsize: 256,256\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        for (const std::string& name : names)
            text << name << "\n  rotate: false\n  xy: 2, 2\n  size: 32, 32\n  orig: 32, 32\n"
                 << "  offset: 0, 0\n  index: -1\n";
        skeleton::Atlas* made = skeleton::Atlas::createFromText(text.str(), scratch(), "every book region", madeUpPage);
        // The static pointer needs its own reference to outlast the call. A failed build leaves
        // null, which later calls return without trying again.
        if (made) made->retain();
        return made;
    }();
    return atlas;
}

void poseAndStep(skeleton::SkeletonData* data) {
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    skeleton::SkeletonAnimation* node = skeleton::SkeletonAnimation::createWithData(data);
    if (!scene || !node) return;
    scene->addChild(node);
    node->setDefaultMix(0.1f);
    std::vector<std::string> animations;
    for (const auto& animation : data->animations)
        animations.push_back(animation->getName());
    // The first 8 animations at most, 3 frames each, which bounds the time one input can take.
    // Track 1 queues the next animation and wraps round: with 3 of them, the last is paired with
    // the first, and a lone one with itself.
    for (std::size_t i = 0; i < animations.size() && i < 8; ++i) {
        node->setAnimation(0, animations[i], i % 2 == 0);
        node->addAnimation(1, animations[(i + 1) % animations.size()], false, 0.05f);
        step(3);
        node->getBoundingBox();
        node->getBoundingBoxAttachmentAt(stage::Vec2(0, 0));
    }
    for (std::size_t i = 0; i < data->skins.size() && i < 4; ++i) {
        node->setSkin(data->skins[i]->getName());
        step(1);
    }
    // Tracks go first, or the next frame would apply an animation over the setup pose.
    node->clearTracks();
    node->setToSetupPose();
    node->updateWorldTransform();
    step(1);
    node->removeFromParentAndCleanup(true);
}

} // namespace orvfuzz
