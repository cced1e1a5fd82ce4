// Draw-call merging (switched on: the director leaves it off on a software rasteriser): neighbours on the stock sprite program share a call
// across textures and draw exactly what separate calls draw; other program states never merge, and
// their uniforms are what they hold when the command executes.

#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Image.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/ProgramState.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"
#include "stage/testing/GLHarness.h"

#include <gtest/gtest.h>

#include <vector>

using namespace stage;

namespace {

constexpr int SIDE = 96;

// The bytes are stored as given but declared premultiplied, so a caller passing an alpha below 255
// has to scale the channels first. The texture is autoreleased; whoever needs it longer must
// retain it, as a sprite does while it shows it.
Texture2D* solid(Color4B c, int w = 4, int h = 4) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    auto* image = new Image();
    image->initWithRawData(px.data(), w, h, true);
    auto* texture = new Texture2D();
    texture->initWithImage(image);
    image->release();
    texture->autorelease();
    return texture;
}

// Keeps a harness with an empty running scene. Tests fill the scene with sprites, choose whether
// the renderer merges textures, and step one frame at a time, reading its pixels and the
// renderer's counts for that frame.
class BatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::testing::HarnessOptions options;
        options.frameSize = Size(SIDE, SIDE);
        harness = std::make_unique<stage::testing::GLHarness>(options);
        // Skipping here returns from SetUp and also keeps the test body from running, so the null
        // scene is never used.
        if (!harness->hasGL()) GTEST_SKIP() << "no GL";
        scene = Scene::create();
        harness->runScene(scene);
    }

    // Shows a 4x4 area at scale 5, so a sprite is 20 units wide before rotation, enough for close
    // neighbours to overlap. The returned pointer is for further set-up only; the scene holds the
    // sprite.
    Sprite* add(Texture2D* texture, float x, float y, float rotation = 0, uint8_t opacity = 255) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setTextureRect(Rect(0, 0, 4, 4), false, Size(4, 4));
        s->setScale(5.0f);
        s->setPosition(x, y);
        s->setRotation(rotation);
        s->setOpacity(opacity);
        scene->addChild(s);
        return s;
    }

    std::vector<uint8_t> frame() {
        harness->step(1);
        return harness->readPixels();
    }

    std::unique_ptr<stage::testing::GLHarness> harness;
    Scene* scene = nullptr;
};

TEST_F(BatchingTest, InterleavedTexturesShareOneCallAndDrawInTheirOrder) {
    // Five textures taking turns, overlapping and half transparent: order shows in every overlap.
    std::vector<Texture2D*> textures;
    for (int t = 0; t < 5; ++t)
        textures.push_back(solid(Color4B(static_cast<uint8_t>(50 * t), static_cast<uint8_t>(255 - 40 * t),
                                         static_cast<uint8_t>(30 + 20 * t), 255)));
    // Positions wrap within 8 to 87: i = 12 gives x = 8 + 84 % 80 = 12 and y = 8 + 156 % 80 = 84.
    // Every third sprite gets opacity 140, so a wrong order would show where sprites overlap.
    for (int i = 0; i < 60; ++i)
        add(textures[static_cast<size_t>(i % 5)], static_cast<float>(8 + (i * 7) % 80),
            static_cast<float>(8 + (i * 13) % 80), static_cast<float>(i * 11), i % 3 ? 255 : 140);
    Renderer* renderer = harness->renderer();
    renderer->setMergesTextures(true);
    const std::vector<uint8_t> merged = frame();
    EXPECT_EQ(renderer->getFrameStats().commands, 60u);
    // All sprites use the stock state, and five textures fit into one batch, so nothing ends the
    // call.
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);
    EXPECT_EQ(renderer->getFrameStats().stateChanges, 0u);

    renderer->setMergesTextures(false);
    const std::vector<uint8_t> separate = frame();
    // Neighbours differ in i % 5, so without merging each sprite needs a call of its own.
    EXPECT_EQ(renderer->getDrawCallCount(), 60u);
    // No action is running, so the second step leaves the scene as it was and a difference can
    // only come from merging. Comparing to a bool keeps a failure from printing both pixel arrays.
    EXPECT_TRUE(merged == separate) << "merged draw calls changed pixels";
}

TEST_F(BatchingTest, MoreTexturesThanUnitsStartAnotherCall) {
    std::vector<Texture2D*> textures;
    // One texture more than a batch holds, each a separate object, so the last sprite has to open
    // the second call.
    for (int t = 0; t < Renderer::MAX_BATCH_TEXTURES + 1; ++t)
        textures.push_back(solid(Color4B(static_cast<uint8_t>(20 * t), 100, 200, 255)));
    for (size_t i = 0; i < textures.size(); ++i)
        add(textures[i], static_cast<float>(10 + 8 * i), 40);
    harness->renderer()->setMergesTextures(true);
    frame();
    EXPECT_EQ(harness->renderer()->getDrawCallCount(), 2u);
}

TEST_F(BatchingTest, NodesWithTheirOwnStateNeverMerge) {
    // The stock program itself, but in a state of the node's own: it keeps its own calls.
    Program* program = ProgramCache::getInstance()->getProgram(stock::POSITION_TEXTURE_COLOR_NO_MVP);
    Texture2D* a = solid(Color4B(255, 0, 0, 255));
    Texture2D* b = solid(Color4B(0, 255, 0, 255));
    add(a, 20, 20);
    add(b, 40, 20)->setProgramState(ProgramState::create(program));
    add(a, 60, 20);
    add(b, 80, 20);
    harness->renderer()->setMergesTextures(true);
    frame();
    // The first sprite is alone because its neighbour has its own state, that neighbour is the
    // second call, and the last two merge across their textures: 1 + 1 + 1.
    EXPECT_EQ(harness->renderer()->getDrawCallCount(), 3u);
}

TEST_F(BatchingTest, UniformsSkippedWhenUnchangedAreStillRightForEachState) {
    const char* fragment = R"(
precision mediump float;
uniform vec3 u_tint;
void main() { gl_FragColor = vec4(u_tint, 1.0); }
)";
    Program* program = Program::createWithSource(stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, fragment);
    ASSERT_NE(program, nullptr);
    Texture2D* white = solid(Color4B(255, 255, 255, 255));
    Sprite* left = add(white, 24, 48);
    Sprite* right = add(white, 72, 48);
    ProgramState* red = ProgramState::create(program);
    ProgramState* green = ProgramState::create(program);
    red->setUniformVec3("u_tint", Vec3(1, 0, 0));
    green->setUniformVec3("u_tint", Vec3(0, 1, 0));
    // Both states share one GL program, which stores a single u_tint. Whichever state draws next
    // has to send its own value, or it would show the colour of the one before.
    left->setProgramState(red);
    right->setProgramState(green);
    frame();
    EXPECT_EQ(harness->pixel(24, 48), Color4B(255, 0, 0, 255));
    EXPECT_EQ(harness->pixel(72, 48), Color4B(0, 255, 0, 255));

    // The program last got green; the red state alone must send its own value again.
    right->setVisible(false);
    frame();
    // Red here proves that skipping is decided by what the program holds and not only by whether
    // the state itself has changed.
    EXPECT_EQ(harness->pixel(24, 48), Color4B(255, 0, 0, 255));
    // An unchanged value set again, then a changed one.
    red->setUniformVec3("u_tint", Vec3(1, 0, 0));
    frame();
    EXPECT_EQ(harness->pixel(24, 48), Color4B(255, 0, 0, 255));
    // No other state has drawn since the last frame, so the new value alone must cause the upload.
    red->setUniformVec3("u_tint", Vec3(0, 0, 1));
    frame();
    EXPECT_EQ(harness->pixel(24, 48), Color4B(0, 0, 255, 255));
}

} // namespace
