#pragma once
// A GL harness at a small frame size with a running scene and picture files in its resource root.

#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Image.h"
#include "stage/testing/GLHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stage::test {

inline testing::HarnessOptions smallFrame(float w = 128, float h = 128) {
    testing::HarnessOptions o;
    o.frameSize = Size(w, h);
    return o;
}

class DrawScene : public ::testing::Test {
protected:
    explicit DrawScene(testing::HarnessOptions options = smallFrame()) : harness(options) {}

    void SetUp() override {
        ASSERT_TRUE(harness.hasGL());
        scene = Scene::create();
        harness.runScene(scene);
    }

    // Writes a w x h PNG of one straight-alpha colour into the resource root; returns its name.
    std::string writePicture(const std::string& name, int w, int h, Color4B c) {
        std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = c.r;
            px[i + 1] = c.g;
            px[i + 2] = c.b;
            px[i + 3] = c.a;
        }
        Image::savePNG(harness.resourceRoot() + name, px.data(), w, h, false);
        return name;
    }
    // A picture given pixel by pixel (rows from the top).
    std::string writePicture(const std::string& name, int w, int h, const std::vector<Color4B>& pixels) {
        Image::savePNG(harness.resourceRoot() + name, &pixels[0].r, w, h, false);
        return name;
    }

    Color4B frameAt(float x, float y) {
        harness.step(1);
        return harness.pixelAt(Vec2(x, y));
    }

    testing::GLHarness harness;
    Scene* scene = nullptr;
};

inline void expectColor(Color4B actual, Color4B expected, int tolerance = 3) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

inline const Color4B RED_PX{255, 0, 0, 255};
inline const Color4B GREEN_PX{0, 255, 0, 255};
inline const Color4B BLUE_PX{0, 0, 255, 255};
inline const Color4B BLACK_PX{0, 0, 0, 255};

} // namespace stage::test
