// A page-like frame at 1536x2048: a full-screen background, 200 sprites of 4 textures, 2 labels,
// one clipped group and one sprite with a custom program. Reports the batching (draw calls
// against commands and state changes), the CPU time of visit + command building, and the time
// of executing the frame on the GL driver, alone and with the visit.

#include "stage/core/Director.h"
#include "stage/nodes/ClippingNode.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/Label.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Image.h"
#include "stage/render/Program.h"
#include "stage/render/ProgramState.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"
#include "stage/testing/GLHarness.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace stage;

namespace {
struct Page {
    std::unique_ptr<stage::testing::GLHarness> harness;
    Scene* scene = nullptr;
};

std::string picture(const std::string& root, const std::string& name, int w, int h, Color4B c) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    Image::savePNG(root + name, px.data(), w, h, false);
    return name;
}

Page buildPage() {
    Page page;
    stage::testing::HarnessOptions options;
    options.frameSize = Size(1536, 2048);
    page.harness = std::make_unique<stage::testing::GLHarness>(options);
    const std::string root = page.harness->resourceRoot();
    Scene* scene = Scene::create();
    Sprite* background = Sprite::create(picture(root, "bg.png", 1536, 2048, Color4B(40, 30, 20, 255)));
    background->setPosition(768, 1024);
    scene->addChild(background);
    std::vector<std::string> files;
    for (int t = 0; t < 4; ++t)
        files.push_back(picture(root, "s" + std::to_string(t) + ".png", 64, 64,
                                Color4B(static_cast<uint8_t>(60 * t), 120, 200, 200)));
    // Sprites of one texture come in runs, as pages group their props.
    for (int i = 0; i < 200; ++i) {
        Sprite* s = Sprite::create(files[static_cast<size_t>(i / 50)]);
        s->setPosition(static_cast<float>(40 + (i % 20) * 72), static_cast<float>(100 + (i / 20) * 180));
        s->setRotation(static_cast<float>(i * 7 % 360));
        scene->addChild(s);
    }
    for (int i = 0; i < 2; ++i) {
        Label* label = Label::createWithSystemFont("The Cask of Amontillado", "", 48);
        label->setPosition(768, static_cast<float>(1800 + i * 80));
        scene->addChild(label);
    }
    DrawNode* mask = DrawNode::create();
    mask->drawSolidRect(Vec2(200, 200), Vec2(900, 900), Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(mask);
    for (int i = 0; i < 10; ++i) {
        Sprite* s = Sprite::create(files[0]);
        s->setPosition(static_cast<float>(150 + i * 80), 500);
        clip->addChild(s);
    }
    scene->addChild(clip);
    const char* fragment = R"(
precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_brightness;
void main() { gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord) * u_brightness; }
)";
    Program* program = Program::createWithSource(stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, fragment);
    Sprite* lit = Sprite::create(files[1]);
    lit->setPosition(1200, 1200);
    lit->setProgramState(ProgramState::create(program));
    lit->getProgramState()->setUniformFloat("u_brightness", 0.8f);
    scene->addChild(lit);
    page.harness->runScene(scene);
    page.scene = scene;
    return page;
}

void reportBatching(benchmark::State& state, Renderer* renderer) {
    const Renderer::FrameStats& stats = renderer->getFrameStats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["commands"] = stats.commands;
    state.counters["stateChanges"] = stats.stateChanges;
    state.counters["commandsPerDraw"] =
        stats.drawCalls ? static_cast<double>(stats.commands) / stats.drawCalls : 0.0;
}
} // namespace

// CPU: the walk of the scene and the building of its commands.
static void BM_PageVisitAndCommands(benchmark::State& state) {
    Page page = buildPage();
    Renderer* renderer = page.harness->renderer();
    for (auto _ : state) {
        page.scene->visit(renderer, Mat4::IDENTITY, 0);
        renderer->discard();
    }
    page.harness->step(1);
    reportBatching(state, renderer);
}
BENCHMARK(BM_PageVisitAndCommands)->Unit(benchmark::kMicrosecond);

// The whole frame on the driver: visit, execution and waiting for the rasteriser.
static void BM_PageFrameOnDriver(benchmark::State& state) {
    Page page = buildPage();
    Renderer* renderer = page.harness->renderer();
    for (auto _ : state) {
        renderer->beginFrame();
        page.scene->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        glFinish();
    }
    reportBatching(state, renderer);
}
BENCHMARK(BM_PageFrameOnDriver)->Unit(benchmark::kMillisecond)->UseRealTime();

// The GL execution alone: the queue built by a visit, run on the driver until it is done.
static void BM_PageExecutionOnDriver(benchmark::State& state) {
    Page page = buildPage();
    Renderer* renderer = page.harness->renderer();
    for (auto _ : state) {
        renderer->beginFrame();
        page.scene->visit(renderer, Mat4::IDENTITY, 0);
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        renderer->render();
        glFinish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    reportBatching(state, renderer);
}
BENCHMARK(BM_PageExecutionOnDriver)->Unit(benchmark::kMillisecond)->UseManualTime();
