#pragma once
// Pictures, sprites and uniform read-back for the light tests.

#include "BookHarness.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/io/FileUtils.h"
#include "stage/nodes/Node.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Image.h"
#include "stage/render/ProgramState.h"
#include "stage/render/SpriteFrame.h"
#include "stage/render/Texture2D.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace lighttest {

struct Rgba {
    uint8_t r, g, b, a;
};

// RGBA rows from the top, painted by `at(x, y)`; premultiplied when asked.
inline std::vector<uint8_t> paint(int w, int h, const std::function<Rgba(int, int)>& at, bool premultiply) {
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    uint8_t* p = px.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            const Rgba c = at(x, y);
            const int k = premultiply ? c.a : 255;
            p[0] = static_cast<uint8_t>(c.r * k / 255);
            p[1] = static_cast<uint8_t>(c.g * k / 255);
            p[2] = static_cast<uint8_t>(c.b * k / 255);
            p[3] = c.a;
        }
    return px;
}

// A texture painted by `at(x, y)`, y from the top row (straight alpha, premultiplied on load).
inline stage::Texture2D* paintedTexture(int w, int h, const std::function<Rgba(int, int)>& at) {
    const std::vector<uint8_t> px = paint(w, h, at, true);
    auto* image = new stage::Image();
    image->initWithRawData(px.data(), w, h, true);
    auto* texture = new stage::Texture2D();
    texture->initWithImage(image);
    image->release();
    texture->autorelease();
    return texture;
}

inline stage::Texture2D* solidTexture(int w, int h, Rgba c) {
    return paintedTexture(w, h, [c](int, int) { return c; });
}

inline stage::Sprite* solidSprite(int w, int h, Rgba c = {128, 128, 128, 255}) {
    return stage::Sprite::createWithTexture(solidTexture(w, h, c));
}

// Writes a PNG, y from the top row.
inline void writePng(const std::string& path, int w, int h, const std::function<Rgba(int, int)>& at) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::vector<uint8_t> px = paint(w, h, at, false);
    ASSERT_TRUE(stage::Image::savePNG(path, px.data(), w, h, false));
}

// A skeleton of one slot showing a grey `picture` x `picture` page as a region of size x size,
// with the skeleton data size given, written into `root` as name.json, name.atlas and name.png.
inline skeleton::SkeletonAnimation* greySkeleton(const std::string& root, const std::string& name,
                                                 int picture, float dataWidth, float dataHeight,
                                                 float regionSize) {
    writePng(root + name + ".png", picture, picture, [](int, int) { return Rgba{128, 128, 128, 255}; });
    const std::string p = std::to_string(picture);
    std::ofstream(root + name + ".atlas")
        << "\n"
        << name << ".png\nsize: " << p << "," << p
        << "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nbody\n"
           "  rotate: false\n  xy: 0, 0\n  size: "
        << p << ", " << p << "\n  orig: " << p << ", " << p << "\n  offset: 0, 0\n  index: -1\n";
    std::ofstream(root + name + ".json") << R"({ "skeleton": { "width": )" << dataWidth << R"(, "height": )"
                                         << dataHeight << R"( }, "bones": [ { "name": "root" } ],
               "slots": [ { "name": "body", "bone": "root", "attachment": "body" } ],
               "skins": { "default": { "body": { "body": { "width": )"
                                         << regionSize << R"(, "height": )" << regionSize << R"( } } } } })";
    return skeleton::SkeletonAnimation::createWithJsonFile(root + name + ".json", root + name + ".atlas",
                                                           1.0f);
}

// The floats the node's own state holds for the uniform (empty when none).
inline std::vector<float> uniform(const stage::Node* node, const std::string& name) {
    std::vector<float> out;
    if (stage::ProgramState* state = node ? node->getProgramState() : nullptr)
        state->getUniformValue(name, out);
    return out;
}

inline void expectFloats(const std::vector<float>& actual, const std::vector<float>& expected,
                         float tolerance = 1e-4f) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// The demo book as resource root, with the test shaders (the 100-light file) searched last.
inline stage::testing::HarnessOptions bookRoot(stage::Size frame = stage::Size(768, 1024)) {
    stage::testing::HarnessOptions o;
    o.frameSize = frame;
    o.resourceRoot = orvtest::demoBookPath();
    return o;
}

inline void addTestShaders() {
    stage::FileUtils::getInstance()->addSearchPath(ORV_SHADER_FIXTURES_DIR);
}

} // namespace lighttest
