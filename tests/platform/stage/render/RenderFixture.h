/*
 * Gives the render tests an offscreen GL context, a renderer on it, and helpers that turn colours
 * into textures and rectangles into queued quads. A test begins a frame on the renderer, queues
 * quads, executes the queue and then checks pixels. The first pixel read after a frame copies the
 * whole framebuffer, and later reads share that copy until the next frame drops it.
 */
#pragma once
// A 64x64 headless context with a renderer and helpers to queue quads and read pixels.

#include "stage/base/Log.h"
#include "stage/base/Ref.h"
#include "stage/render/GLDevice.h"
#include "stage/render/HeadlessContext.h"
#include "stage/render/Image.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/ProgramState.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace stage::test {

struct Rgba {
    int r, g, b, a;
};

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int W = 64, H = 64;

    void SetUp() override {
        context = HeadlessContext::create(W, H);
        ASSERT_NE(context, nullptr);
        GLDevice::getInstance()->setFrameTarget(context->getFramebuffer(), Rect(0, 0, W, H), Size(W, H));
        renderer = std::make_unique<Renderer>();
    }
    void TearDown() override {
        // The textures own GL names, so the renderer, the pooled objects and the program cache all
        // go while the context still exists.
        renderer.reset();
        pool.clear();
        ProgramCache::destroyInstance();
        context.reset();
    }

    // A texture of one colour (straight alpha, premultiplied on load).
    Texture2D* solidTexture(int w, int h, Rgba c) {
        std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
        for (size_t i = 0; i < px.size(); i += 4) {
            // Premultiplies in integers, rounding down: a channel of 255 at alpha 128 becomes 255
            // * 128 / 255 = 128.
            px[i] = static_cast<uint8_t>(c.r * c.a / 255);
            px[i + 1] = static_cast<uint8_t>(c.g * c.a / 255);
            px[i + 2] = static_cast<uint8_t>(c.b * c.a / 255);
            px[i + 3] = static_cast<uint8_t>(c.a);
        }
        auto* image = new Image();
        image->initWithRawData(px.data(), w, h, true);
        auto* texture = new Texture2D();
        texture->initWithImage(image);
        // The image is needed only for the upload data. The texture's reference goes to the pool,
        // so callers do not release it.
        image->release();
        texture->autorelease();
        return texture;
    }

    ProgramState* spriteState() {
        return ProgramCache::getInstance()->getStockState(stock::POSITION_TEXTURE_COLOR_NO_MVP);
    }

    // Queues an axis-aligned quad in world space.
    void quad(const Rect& r, Texture2D* texture, ProgramState* state, Color4B color = Color4B::WHITE,
              BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED) {
        V3F_C4B_T2F_Quad q;
        // World y runs up while v runs down, so the top vertices take v = 0.
        q.tl = {Vec3(r.getMinX(), r.getMaxY(), 0), color, {0, 0}};
        q.bl = {Vec3(r.getMinX(), r.getMinY(), 0), color, {0, 1}};
        q.tr = {Vec3(r.getMaxX(), r.getMaxY(), 0), color, {1, 0}};
        q.br = {Vec3(r.getMaxX(), r.getMinY(), 0), color, {1, 1}};
        renderer->addQuad(q, texture, state, blend);
    }

    // Pixel at (x, y) with y up from the bottom, as the world sees it.
    Rgba pixel(int x, int y) {
        if (pixels.empty()) pixels = context->readPixels();
        // Rows are stored from the top, so y is flipped: (10, 20) is row 43, and its bytes start
        // at (43 * 64 + 10) * 4 = 11048.
        const size_t i = (static_cast<size_t>(H - 1 - y) * W + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    void frame() {
        renderer->render();
        pixels.clear();
    }

    AutoreleasePool pool;
    std::unique_ptr<HeadlessContext> context;
    std::unique_ptr<Renderer> renderer;
    std::vector<uint8_t> pixels;
};

inline void expectNear(Rgba actual, Rgba expected, int tolerance = 2) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

} // namespace stage::test
