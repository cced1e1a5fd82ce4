// The two-pass Gaussian blur: its weights, its argument checks and what it draws.

#include "Menu/TextureBlur.h"
#include "BookHarness.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/ProgramState.h"
#include "stage/testing/GLHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

using namespace stage;

namespace {
// For tests that must find the shader. The test without one fills in its own options and leaves
// resourceRoot alone.
stage::testing::HarnessOptions frame(float w, float h) {
    stage::testing::HarnessOptions options;
    options.frameSize = Size(w, h);
    options.resourceRoot = orvtest::demoBookPath(); // the shader lies beside the book
    return options;
}

// A render texture holding two colours split at a line: left | right (or bottom | top).
RenderTexture* twoColours(int w, int h, Color4F first, Color4F second, bool vertical) {
    RenderTexture* canvas = RenderTexture::create(w, h);
    DrawNode* paint = DrawNode::create();
    // The split is the lower left corner of the second rectangle. For 256 x 8 side by side it is
    // (128, 0), which gives (0, 0) to (128, 8) and (128, 0) to (256, 8).
    const Vec2 split = vertical ? Vec2(0, h / 2.0f) : Vec2(w / 2.0f, 0);
    paint->drawSolidRect(Vec2::ZERO, vertical ? Vec2(w, split.y) : Vec2(split.x, h), first);
    paint->drawSolidRect(split, Vec2(w, h), second);
    // What is visited between begin and end is drawn into the texture and not into the frame.
    canvas->begin();
    canvas->visitInto(paint);
    canvas->end();
    return canvas;
}

// Shows a plain sprite of the texture filling the frame.
void show(Scene* scene, Texture2D* texture) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    // With its anchor at the lower left corner the sprite starts at pixel (0, 0). The callers use
    // textures of the frame's size, so h.pixel(x, y) reads the texel at x, y.
    sprite->setAnchorPoint(Vec2::ZERO);
    scene->addChild(sprite);
}
} // namespace

// With 64 weights the last index, 63, is three deviations, so one deviation is 21 samples. The
// ratio of weights 63 and 1 is then exp(-63² / (2 x 21²)) over exp(-1 / (2 x 21²)), about 0.011.
TEST(TextureBlur, WeightsAreAHalfGaussianWhoseSymmetricKernelSumsToOne) {
    float weights[TextureBlur::MAX_WEIGHTS];
    TextureBlur::calculateGaussianWeights(64, weights);
    // The sum leaves out the centre. Each of these weights serves a sample on both sides of it,
    // hence the factor 2 below.
    const float others = std::accumulate(weights + 1, weights + 64, 0.0f);
    EXPECT_NEAR(weights[0], 1.0f - 2.0f * others, 1e-6f);
    EXPECT_NEAR(weights[0] + 2.0f * others, 1.0f, 1e-6f);
    // Starts at 2, so the centre weight is not compared with its neighbour here; the sum above
    // fixes it.
    for (int i = 2; i < 64; ++i)
        EXPECT_LT(weights[i], weights[i - 1]) << "falls off from the centre at " << i;
    // The last sample lies three standard deviations out.
    EXPECT_NEAR(weights[63] / weights[1], std::exp(-4.5f * (1 - 1 / (63.0f * 63.0f))), 1e-4f);

    // A single weight has no neighbours to share with and must be exactly 1, which makes a blur of
    // radius 1 a plain copy.
    TextureBlur::calculateGaussianWeights(1, weights);
    EXPECT_EQ(weights[0], 1.0f);
}

TEST(TextureBlur, FailedChecksAreLoggedAndGiveNothing) {
    stage::testing::GLHarness h(frame(64, 64));
    RefPtr<RenderTexture> source(RenderTexture::create(32, 32));
    struct Case {
        bool texture;
        int radius, step;
        const char* message;
    };
    // Each refused row has one bad argument, so its message is the only one that fits. The upper
    // limits are tried from both sides: radius 64 passes and 65 fails, and for radius 10 step 6
    // passes and 7 fails.
    const Case cases[] = {
        {false, 10, 1, "Null pointer passed as a texture to blur"},
        {true, 65, 1, "Blur radius is too big"},
        {true, 0, 1, "Blur radius is too small"},
        {true, 10, 7, "Step is too big"},
        {true, 10, 0, "Step is too small"},
        {true, 10, 6, nullptr}, // 10 / 2 + 1: the largest step
        {true, 64, 1, nullptr},
    };
    for (const Case& c : cases) {
        // A message left by an earlier row must not satisfy this one.
        h.logs().clear();
        RenderTexture* blurred =
            TextureBlur::create(c.texture ? source->getTexture() : nullptr, c.radius, c.step);
        if (c.message) {
            EXPECT_EQ(blurred, nullptr) << c.message;
            EXPECT_TRUE(h.logs().contains(std::string("Assert failed: ") + c.message)) << c.message;
        } else {
            ASSERT_NE(blurred, nullptr) << c.radius << "/" << c.step;
            EXPECT_EQ(blurred->getPixelsWide(), 32);
            EXPECT_EQ(blurred->getPixelsHigh(), 32);
        }
    }
}

TEST(TextureBlur, WithoutItsShaderThereIsNoBlur) {
    stage::testing::HarnessOptions options;
    options.frameSize = Size(64, 64); // the harness's own empty folder: no "TextureBlur.fsh"
    stage::testing::GLHarness h(options);
    RefPtr<RenderTexture> source(RenderTexture::create(32, 32));
    // Radius 8 and step 1 pass the argument checks, so the null result comes from the shader that
    // was not found.
    EXPECT_EQ(TextureBlur::create(source->getTexture(), 8, 1), nullptr);
    EXPECT_TRUE(h.logs().contains("TextureBlur: no shader \"TextureBlur.fsh\""));
}

TEST(TextureBlur, EachPassHasAStateOfItsOwnWithItsUniformsCopied) {
    stage::testing::GLHarness h(frame(64, 64));
    float weights[3] = {0.5f, 0.2f, 0.05f};
    RefPtr<ProgramState> alongX(TextureBlur::getBlurShader(Vec2(0.5f, 0.25f), Vec2(1, 0), 3, weights));
    // Changed after alongX was made: its weights are still expected to read 0.2 in the middle.
    // alongY is built from the changed array, but its weights are not read.
    weights[1] = 9; // the state keeps its own copy
    RefPtr<ProgramState> alongY(TextureBlur::getBlurShader(Vec2(0.5f, 0.25f), Vec2(0, 1), 3, weights));
    ASSERT_TRUE(alongX && alongY);
    EXPECT_NE(alongX.get(), alongY.get());
    EXPECT_EQ(alongX->getProgram(), alongY->getProgram()) << "compiled once";
    std::vector<float> value;
    ASSERT_TRUE(alongX->getUniformValue("direction", value));
    EXPECT_EQ(value, (std::vector<float>{1, 0}));
    ASSERT_TRUE(alongY->getUniformValue("direction", value));
    EXPECT_EQ(value, (std::vector<float>{0, 1}));
    ASSERT_TRUE(alongX->getUniformValue("pixelSize", value));
    EXPECT_EQ(value, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(alongX->getUniformInt("radius"), 3) << "the weight count";
    ASSERT_TRUE(alongX->getUniformValue("weights", value));
    EXPECT_EQ(value, (std::vector<float>{0.5f, 0.2f, 0.05f}));
}

namespace {
// Where a blurred black-to-white edge at x 128 of a 256-wide strip starts and ends rising.
std::pair<int, int> rampOf(stage::testing::GLHarness& h, Scene* scene, int radius, int step) {
    // Removes the sprite of the previous call, which would otherwise still be in the picture.
    scene->removeAllChildren();
    RefPtr<RenderTexture> edge(twoColours(256, 8, Color4F(0, 0, 0, 1), Color4F(1, 1, 1, 1), false));
    RenderTexture* blurred = TextureBlur::create(edge->getTexture(), radius, step);
    // Gives a ramp of width 0, which cannot match a width above 40 in the caller's comparisons.
    if (!blurred) return {0, 0};
    show(scene, blurred->getTexture());
    h.step(1);
    // first stays at the first pixel brighter than 3, while last moves on to the last pixel darker
    // than 252, so small rounding at either end is ignored. An edge without blur would give 128
    // and 127, a width of -1.
    int first = -1, last = -1;
    for (int x = 0; x < 256; ++x) {
        const int value = h.pixel(x, 4).r;
        if (value > 3 && first < 0) first = x;
        if (value < 252) last = x;
    }
    return {first, last};
}
} // namespace

TEST(TextureBlur, LargerStepsReachAsFarWithFewerSamples) {
    stage::testing::GLHarness h(frame(256, 8));
    // Tests that read pixels need a real display. Those above look at results, logs and uniforms
    // and run without one.
    if (!h.hasGL()) GTEST_SKIP() << "no EGL display";
    Scene* scene = Scene::create();
    h.runScene(scene);
    // Radius 64 with step 2: 32 weights two texels apart, as wide as radius 64 with step 1, twice
    // as wide as 32 weights one texel apart.
    const auto wide = rampOf(h, scene, 64, 1);
    const auto stepped = rampOf(h, scene, 64, 2);
    const auto narrow = rampOf(h, scene, 32, 1);
    const int wideWidth = wide.second - wide.first, steppedWidth = stepped.second - stepped.first;
    const int narrowWidth = narrow.second - narrow.first;
    // Makes sure there is a real ramp first, since the two comparisons below would also hold for
    // three widths near 0.
    EXPECT_GT(wideWidth, 40);
    EXPECT_NEAR(steppedWidth, wideWidth, 6);
    EXPECT_NEAR(narrowWidth * 2, wideWidth, 8);
}

TEST(TextureBlur, ASharpEdgeBecomesASmoothRampAndRadiusOneCopiesUpright) {
    stage::testing::GLHarness h(frame(128, 64));
    if (!h.hasGL()) GTEST_SKIP() << "no EGL display";
    Scene* scene = Scene::create();
    h.runScene(scene);

    // Black left of x 64, white right of it, blurred with 16 weights.
    RefPtr<RenderTexture> edge(twoColours(128, 64, Color4F(0, 0, 0, 1), Color4F(1, 1, 1, 1), false));
    // 16 weights at step 1 reach 15 texels to each side, so pixels 46 and 81, read below, see a
    // single colour and must stay black and white.
    RenderTexture* blurred = TextureBlur::create(edge->getTexture(), 16, 1);
    ASSERT_NE(blurred, nullptr);
    show(scene, blurred->getTexture());
    h.step(1);
    std::vector<int> row;
    for (int x = 0; x < 128; ++x)
        row.push_back(h.pixel(x, 32).r);
    EXPECT_LT(row[64 - 18], 4);
    EXPECT_GT(row[64 + 17], 251);
    // Pixel 64 is the first white one. It sees white in itself and to its right, so it comes out a
    // little above half.
    EXPECT_NEAR(row[64], 128, 24);
    // Covers the 32 pixels around the edge. Unblurred, one of these steps would be the full 255.
    for (int x = 64 - 16; x < 64 + 16; ++x) {
        EXPECT_GE(row[x + 1], row[x]) << "a ramp rises at " << x;
        EXPECT_LE(row[x + 1] - row[x], 40) << "without a step at " << x;
    }
    EXPECT_EQ(h.pixel(64, 2).r, h.pixel(64, 60).r) << "rows of one colour stay alike along y";

    // Radius 1 gives the input back, the right way up: red at the bottom, blue at the top.
    scene->removeAllChildren();
    RefPtr<RenderTexture> split(twoColours(128, 64, Color4F(1, 0, 0, 1), Color4F(0, 0, 1, 1), true));
    RenderTexture* copy = TextureBlur::create(split->getTexture(), 1, 1);
    ASSERT_NE(copy, nullptr);
    show(scene, copy->getTexture());
    h.step(1);
    // Rows 31 and 32 touch the split from below and above, so any mixing by a stray neighbour
    // would show in them. An upside-down result would swap the two colours.
    EXPECT_GT(h.pixel(64, 31).r, 250);
    EXPECT_LT(h.pixel(64, 31).b, 5);
    EXPECT_GT(h.pixel(64, 32).b, 250);
    EXPECT_LT(h.pixel(64, 32).r, 5);
    EXPECT_GT(h.pixel(0, 0).r, 250);
    EXPECT_GT(h.pixel(127, 63).b, 250);
}
