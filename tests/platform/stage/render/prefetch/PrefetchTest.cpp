// Pictures decoded ahead: ready in the cache before anyone asks, a bounded number of uploads a
// frame, held against purges while wanted, and let go when a later prefetch no longer names them.

#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Image.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"
#include "stage/testing/GLHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

using namespace stage;

namespace {

// Pairs a small harness with the shared texture cache. Tests write pictures into the harness's
// resource folder, name them in a prefetch, and step frames until nothing is pending. The cache
// pointer is borrowed, not owned.
class PrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::testing::HarnessOptions options;
        options.frameSize = Size(32, 32);
        harness = std::make_unique<stage::testing::GLHarness>(options);
        if (!harness->hasGL()) GTEST_SKIP() << "no GL";
        cache = TextureCache::getInstance();
    }

    // Writes an 8x8 picture with every byte set to the shade, and returns the bare name, which is
    // also the key the cache is asked for.
    std::string picture(const std::string& name, uint8_t shade) {
        std::vector<uint8_t> px(8 * 8 * 4, shade);
        Image::savePNG(harness->resourceRoot() + name, px.data(), 8, 8, false);
        return name;
    }

    // Frames until the prefetch has nothing left to upload (the decoding runs on real threads).
    void settle() {
        // Each round steps a frame, where uploads happen, and sleeps to give the decoding threads
        // time. The limit of 500 rounds, at least a second of sleep, turns a stuck prefetch into a
        // failed assertion instead of a hang.
        for (int i = 0; i < 500 && cache->getPrefetchPendingCount() > 0; ++i) {
            harness->step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(cache->getPrefetchPendingCount(), 0u);
    }

    std::unique_ptr<stage::testing::GLHarness> harness;
    TextureCache* cache = nullptr;
};

TEST_F(PrefetchTest, PicturesAreReadyBeforeTheyAreAskedForAndHeldAgainstPurges) {
    const std::string a = picture("a.png", 10), b = picture("b.png", 20);
    // The missing file must leave the pending count as well, or settle would fail.
    cache->prefetchImages({a, b, "missing.png"});
    settle();
    Texture2D* ready = cache->getTextureForKey(a);
    ASSERT_NE(ready, nullptr);
    EXPECT_NE(ready->getName(), 0u);
    // An ordinary request gets the prefetched object itself, not a second copy.
    EXPECT_EQ(cache->addImage(a), ready);
    // No sprite uses these textures, so only the prefetch can keep them through the purge.
    cache->removeUnusedTextures();
    EXPECT_NE(cache->getTextureForKey(a), nullptr);
    EXPECT_NE(cache->getTextureForKey(b), nullptr);
    EXPECT_TRUE(cache->isPrefetched(b));
}

TEST_F(PrefetchTest, WhatIsNoLongerWantedLeavesUnlessSomeoneHoldsIt) {
    const std::string a = picture("a.png", 10), b = picture("b.png", 20), c = picture("c.png", 30);
    cache->prefetchImages({a, b});
    settle();
    Sprite* shown = Sprite::create(b);
    ASSERT_NE(shown, nullptr);
    // settle steps frames, which could free an autoreleased sprite and with it the hold on b's
    // texture.
    shown->retain();
    // The new list replaces the old one at once, before a frame runs. a has no other holder and
    // leaves; b stays through the sprite but no longer counts as prefetched.
    cache->prefetchImages({c});
    EXPECT_EQ(cache->getTextureForKey(a), nullptr);
    EXPECT_EQ(cache->getTextureForKey(b), shown->getTexture());
    EXPECT_FALSE(cache->isPrefetched(b));
    settle();
    EXPECT_NE(cache->getTextureForKey(c), nullptr);
    shown->release();
}

TEST_F(PrefetchTest, UploadsAreBoundedPerFrame) {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i)
        names.push_back(picture("p" + std::to_string(i) + ".png", static_cast<uint8_t>(40 * i)));
    cache->prefetchImages(names);
    // Let every decode finish without a frame running.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::size_t before = cache->getTextureCount();
    cache->uploadPrefetched(2);
    // An upper bound, not an exact count: on a slow machine fewer than two decodes may be ready.
    EXPECT_LE(cache->getTextureCount(), before + 2);
    settle();
    EXPECT_EQ(cache->getTextureCount(), before + 6);
}

TEST_F(PrefetchTest, PicturesOfASceneFileIncludeNestedScenesButNotParticles) {
    const std::string root = harness->resourceRoot();
    // The stream is a temporary, so the file is closed at the end of the statement, before it is
    // read below.
    std::ofstream(root + "inner.csb") << R"({ "version": 1, "root": { "class": "Node", "children": [
        { "class": "Sprite", "file": "inner.png" } ] } })";
    std::ofstream(root + "outer.csb") << R"({ "version": 1, "root": { "class": "Node", "children": [
        { "class": "Sprite", "file": "bg.jpg" },
        { "class": "ParticleSystem", "file": "smoke.plist" },
        { "class": "Button", "normal": "up.png", "pressed": "down.png" },
        { "class": "ProjectNode", "file": "inner.csb" },
        { "class": "Sprite", "file": "bg.jpg" } ] } })";
    // Names come in order of first appearance: the repeated bg.jpg adds nothing, the button gives
    // both its pictures, and the nested scene is opened for inner.png.
    EXPECT_EQ(SceneLoader::picturesOf("outer.csb"),
              (std::vector<std::string>{"bg.jpg", "up.png", "down.png", "inner.png"}));
    // A scene file that does not exist gives an empty list.
    EXPECT_TRUE(SceneLoader::picturesOf("nothing.csb").empty());
}

} // namespace
