/*
 * Checks the renderer from queue to pixels: where quads land, how they blend, in which order
 * commands take effect and when neighbours share a draw call. The drawing tests open a frame,
 * queue commands, execute them and only then read pixels or statistics. Two tests draw nothing:
 * one renders with no context current, the other compares projection matrices at depth zero.
 */
#include "RenderFixture.h"

#include "stage/render/Program.h"

using namespace stage;
using namespace stage::test;

using RendererTest = RenderFixture;

TEST_F(RendererTest, QuadLandsWhereItsVerticesSayWithPremultipliedBlending) {
    renderer->setClearColor(Color4F(0, 0, 1, 1));
    renderer->beginFrame();
    quad(Rect(10, 20, 16, 8), solidTexture(4, 4, {255, 0, 0, 255}), spriteState());
    // Half-transparent green over the blue clear colour.
    quad(Rect(40, 40, 10, 10), solidTexture(4, 4, {0, 255, 0, 128}), spriteState());
    frame();
    expectNear(pixel(10, 20), {255, 0, 0, 255});
    // The quad covers x 10 to 25 and y 20 to 27. Its far edges, 10 + 16 = 26 and 20 + 8 = 28,
    // already belong to the background, which the next checks probe.
    expectNear(pixel(25, 27), {255, 0, 0, 255});
    expectNear(pixel(26, 27), {0, 0, 255, 255});
    expectNear(pixel(9, 20), {0, 0, 255, 255});
    expectNear(pixel(10, 28), {0, 0, 255, 255});
    // Premultiplied blending is source + destination * (1 - alpha): green 128 + 0, blue 0 + 255 *
    // 127 / 255 = 127, alpha 128 + 127 = 255.
    expectNear(pixel(45, 45), {0, 128, 127, 255});
}

TEST_F(RendererTest, LaterCommandsDrawOverEarlierOnesAndVertexColourTints) {
    renderer->beginFrame();
    Texture2D* white = solidTexture(2, 2, {255, 255, 255, 255});
    quad(Rect(0, 0, 32, 32), white, spriteState(), Color4B(255, 0, 0, 255));
    quad(Rect(16, 16, 32, 32), white, spriteState(), Color4B(0, 0, 255, 255));
    // Opacity 50% as a premultiplied vertex colour.
    quad(Rect(0, 40, 20, 20), white, spriteState(), Color4B(64, 64, 64, 128));
    frame();
    expectNear(pixel(8, 8), {255, 0, 0, 255});
    expectNear(pixel(20, 20), {0, 0, 255, 255});
    expectNear(pixel(40, 40), {0, 0, 255, 255});
    // White times the vertex colour is (64, 64, 64, 128); over opaque black the colour stays and
    // alpha becomes 128 + 127 = 255.
    expectNear(pixel(10, 50), {64, 64, 64, 255});
}

TEST_F(RendererTest, CommandsOfOneTextureAndStateMakeOneDrawCall) {
    renderer->beginFrame();
    Texture2D* a = solidTexture(2, 2, {255, 0, 0, 255});
    Texture2D* b = solidTexture(2, 2, {0, 255, 0, 255});
    // Rows of eight, the last quad (i = 49) at (8, 48): texture, state and blending are the same
    // throughout, so nothing breaks the run.
    for (int i = 0; i < 50; ++i)
        quad(Rect(static_cast<float>(i % 8) * 8, static_cast<float>(i / 8) * 8, 8, 8), a, spriteState());
    frame();
    EXPECT_EQ(renderer->getFrameStats().commands, 50u);
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);

    renderer->beginFrame();
    quad(Rect(0, 0, 8, 8), a, spriteState());
    quad(Rect(8, 0, 8, 8), b, spriteState());
    quad(Rect(16, 0, 8, 8), a, spriteState());
    quad(Rect(24, 0, 8, 8), a, spriteState(), Color4B::WHITE, BlendFunc::ADDITIVE);
    frame();
    // The texture changes twice (a, b, a), then the blend function changes although the texture
    // does not. That makes four calls with three changes between them.
    EXPECT_EQ(renderer->getDrawCallCount(), 4u);
    EXPECT_EQ(renderer->getFrameStats().stateChanges, 3u);
}

TEST_F(RendererTest, TwoProgramStatesAreNeverMergedAndUniformsAreReadAtExecution) {
    const char* fragment = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform vec3 u_tint;
void main() { gl_FragColor = vec4(u_tint, 1.0); }
)";
    Program* program = Program::createWithSource(stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, fragment);
    ASSERT_NE(program, nullptr);
    ProgramState* first = ProgramState::create(program);
    ProgramState* second = ProgramState::create(program);
    first->setUniformVec3("u_tint", Vec3(1, 0, 0));
    second->setUniformVec3("u_tint", Vec3(0, 1, 0));

    renderer->beginFrame();
    // The shader samples nothing, so no texture is passed.
    quad(Rect(0, 0, 32, 64), nullptr, first);
    quad(Rect(32, 0, 32, 64), nullptr, second);
    // Set after queueing, before execution: these are the values drawn.
    first->setUniformVec3("u_tint", Vec3(1, 1, 0));
    frame();
    EXPECT_EQ(renderer->getDrawCallCount(), 2u);
    // Yellow rather than the red held at queueing, while the second state keeps its green although
    // both use one program.
    expectNear(pixel(10, 10), {255, 255, 0, 255});
    expectNear(pixel(50, 10), {0, 255, 0, 255});
}

TEST_F(RendererTest, CustomCommandsAndScissorGroupsKeepTheirPlace) {
    Texture2D* white = solidTexture(2, 2, {255, 255, 255, 255});
    std::vector<int> order;
    renderer->beginFrame();
    quad(Rect(0, 0, 64, 64), white, spriteState(), Color4B(255, 0, 0, 255));
    renderer->addCustomCommand([&] { order.push_back(1); });
    renderer->pushScissor(Rect(16, 16, 16, 16));
    quad(Rect(0, 0, 64, 64), white, spriteState(), Color4B(0, 255, 0, 255));
    // Nested scissors intersect: x 16 to 32 with x 24 to 64 leaves x 24 to 32, still within y 16
    // to 32.
    renderer->pushScissor(Rect(24, 0, 40, 64));
    quad(Rect(0, 0, 64, 64), white, spriteState(), Color4B(0, 0, 255, 255));
    renderer->popScissor();
    renderer->popScissor();
    renderer->addCustomCommand([&] { order.push_back(2); });
    frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    expectNear(pixel(8, 8), {255, 0, 0, 255});
    expectNear(pixel(20, 20), {0, 255, 0, 255});
    expectNear(pixel(28, 20), {0, 0, 255, 255});
    // Inside the second rectangle but outside the first, so neither clipped quad reaches it.
    expectNear(pixel(40, 20), {255, 0, 0, 255});
}

TEST_F(RendererTest, NothingIsQueuedWithoutAContext) {
    GLDevice::getInstance()->setCurrentContext(0);
    Renderer idle;
    idle.beginFrame();
    int calls = 0;
    idle.addCustomCommand([&] { ++calls; });
    idle.render();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(idle.getDrawCallCount(), 0u);
    // TearDown releases GL resources, so the fixture's context has to be current again.
    ASSERT_TRUE(context->makeCurrent());
}

TEST_F(RendererTest, PerspectiveProjectionMatchesTheOrthographicOneAtZeroDepth) {
    Mat4 ortho = Renderer::makeProjection(Renderer::Projection::_2D, Size(1536, 2048));
    Mat4 persp = Renderer::makeProjection(Renderer::Projection::_3D, Size(1536, 2048));
    // Two opposite corners and an inner point, compared after the divide by w because a
    // perspective w need not be 1. The tolerance of 1e-4 is about 0.1 unit on the 2048 axis.
    for (Vec2 p : {Vec2(0, 0), Vec2(1536, 2048), Vec2(300, 1700)}) {
        Vec4 a = ortho.transformVector(Vec4(p.x, p.y, 0, 1));
        Vec4 b = persp.transformVector(Vec4(p.x, p.y, 0, 1));
        EXPECT_NEAR(a.x / a.w, b.x / b.w, 1e-4);
        EXPECT_NEAR(a.y / a.w, b.y / b.w, 1e-4);
    }
}
