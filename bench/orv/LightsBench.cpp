// The lights' cost as shares of the 16.7 ms frame: a full-screen sprite lit by 100 lights (the
// CPU side of its frame, and separately its execution on the GL driver), and the CPU side of the
// heaviest lit page set-up of the book, amontillado p24's four lit sprites and two lights.

#include "BookHarness.h"
#include "Lighting/ORVEffectSprite.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVManager.h"
#include "Utils/ORVParallax2.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/io/FileUtils.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Image.h"
#include "stage/render/Renderer.h"
#include "stage/render/Texture2D.h"
#include "stage/testing/GLHarness.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {
constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr float DT = 1.0f / 60.0f;

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The CPU side of one frame: updates, the walk (with the lit sprites' per-draw refresh) and the
// building of the commands, which are then dropped unexecuted.
double cpuFrame(stage::Director* director, stage::Scene* scene, stage::Renderer* renderer) {
    const auto start = std::chrono::steady_clock::now();
    director->getScheduler()->update(DT);
    scene->visit(renderer, stage::Mat4::IDENTITY, 0);
    const double ms = msSince(start);
    renderer->discard();
    return ms;
}

struct HundredLights {
    std::unique_ptr<stage::testing::GLHarness> harness;
    stage::Scene* scene = nullptr;
};

HundredLights hundredLights() {
    HundredLights s;
    stage::testing::HarnessOptions options;
    options.frameSize = stage::Size(1536, 2048);
    options.resourceRoot = orvtest::demoBookPath();
    s.harness = std::make_unique<stage::testing::GLHarness>(options);
    stage::FileUtils::getInstance()->addSearchPath(ORV_SHADER_FIXTURES_DIR);
    s.scene = stage::Scene::create();
    std::vector<uint8_t> px(1536 * 2048 * 4, 128);
    auto* image = new stage::Image();
    image->initWithRawData(px.data(), 1536, 2048, true);
    auto* texture = new stage::Texture2D();
    texture->initWithImage(image);
    image->release();
    stage::Sprite* background = stage::Sprite::createWithTexture(texture);
    texture->release();
    background->setPosition(768, 1024);
    s.scene->addChild(background);
    ORVEffectSprite* lit = ORVEffectSprite::createWithSpriteObject(background);
    for (int i = 0; i < 100; ++i) {
        ORVMultiLightEffect* light = ORVMultiLightEffect::create(s.scene);
        light->setLightColor(stage::Color3B(255, 222, 144));
        light->setLightCutoffRadius(400);
        light->setLightHalfRadius(0.8f);
        light->setDepth(200);
        light->setLightPos(
            stage::Vec2(static_cast<float>(80 + (i % 10) * 150), static_cast<float>(100 + (i / 10) * 200)));
        lit->addMultiLightEffect(light);
        light->setupCrackling(0.07f, 0.12f, 0.8f, 1.1f);
        light->setCrackling(true);
    }
    lit->initLampWithMultipleLights(stage::Color3B(170, 170, 170), "default_NRM.png");
    s.harness->runScene(s.scene);
    s.harness->step(2);
    return s;
}

void HundredLightsCpu(benchmark::State& state) {
    HundredLights s = hundredLights();
    stage::Director* director = stage::Director::getInstance();
    double total = 0;
    for (auto _ : state)
        total += cpuFrame(director, s.scene, s.harness->renderer());
    const double perFrame = total / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perFrame;
    state.counters["share_of_frame"] = perFrame / FRAME_MS;
}
BENCHMARK(HundredLightsCpu)->Unit(benchmark::kMicrosecond);

void HundredLightsGlExecution(benchmark::State& state) {
    HundredLights s = hundredLights();
    stage::Renderer* renderer = s.harness->renderer();
    double total = 0;
    for (auto _ : state) {
        renderer->beginFrame();
        s.scene->visit(renderer, stage::Mat4::IDENTITY, 0);
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        renderer->render();
        glFinish();
        const double ms = msSince(start);
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double perFrame = total / static_cast<double>(state.iterations());
    state.counters["gl_ms"] = perFrame;
    state.counters["share_of_frame"] = perFrame / FRAME_MS;
}
BENCHMARK(HundredLightsGlExecution)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

stage::Node* findNamed(stage::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (stage::Node* child : root->getChildren())
        if (stage::Node* found = findNamed(child, name)) return found;
    return nullptr;
}

ORVMultiLightEffect* warmLight(stage::Scene* scene, float depth) {
    ORVMultiLightEffect* light = ORVMultiLightEffect::create(scene);
    light->setLightColor(stage::Color3B(255, 222, 144));
    light->setLightCutoffRadius(1400);
    light->setLightHalfRadius(0.8f);
    light->setDepth(depth);
    return light;
}

// Amontillado p24 as its page lights it: one flickering light on the background, the arc and the
// skeletons' holder, following "lightPH" and sinking while the ambient fades every frame; a second
// one on the final background.
void Amontillado24LightsCpu(benchmark::State& state) {
    // The page class registers its parallax container's reader once it exists; until then the
    // benchmark does, so the scene keeps that subtree.
    if (!stage::SceneLoader::isReaderRegistered("ORVParallax2Reader"))
        stage::SceneLoader::registerReader("ORVParallax2Reader", &ORVParallax2Reader::getInstance);
    // A small frame of the tablet's shape: the CPU side does not depend on it, the stepping does.
    orvtest::BookHarness book(orvtest::BookOptions{.gl = true, .frame = stage::Size(384, 512)});
    ORVManager* m = book.manager();
    int chapter = 0;
    for (int i = 0; i < m->model->getNumberOfChapters(); ++i)
        if (m->model->nameOfChapter(i) == "amontillado") chapter = i + 1;
    m->turnToPage(24, chapter, 0);
    book.waitForPage();
    book.harness().stepSeconds(1);
    stage::Director* director = stage::Director::getInstance();
    stage::Scene* scene = director->getRunningScene();
    stage::Renderer* renderer = director->getRenderer();
    stage::Node* page = m->currentPageNode;

    double unlit = 0;
    const int baselineFrames = 300;
    for (int i = 0; i < baselineFrames; ++i)
        unlit += cpuFrame(director, scene, renderer);
    unlit /= baselineFrames;

    std::vector<ORVEffectSprite*> litSprites;
    ORVMultiLightEffect* light = warmLight(scene, 400);
    for (const char* name : {"background", "arc", "esqueletons"}) {
        auto* sprite = dynamic_cast<stage::Sprite*>(findNamed(page, name));
        if (!sprite) continue;
        ORVEffectSprite* lit = ORVEffectSprite::createWithSpriteObject(sprite);
        lit->addMultiLightEffect(light);
        lit->initLampWithMultipleLights(stage::Color3B(150, 150, 150), "default_NRM.png");
        litSprites.push_back(lit);
    }
    light->setupCrackling(0.07f, 0.12f, 0.8f, 1.1f);
    light->setCrackling(true);
    if (auto* rip = dynamic_cast<stage::Sprite*>(findNamed(page, "backgroundRIP"))) {
        ORVEffectSprite* lit = ORVEffectSprite::createWithSpriteObject(rip);
        ORVMultiLightEffect* second = warmLight(scene, 300);
        const stage::Size visible = director->getVisibleSize();
        second->setLightPos(stage::Vec2(visible.width / 2, visible.height / 2 * 1.5f));
        lit->addMultiLightEffect(second);
        lit->initLampWithMultipleLights(stage::Color3B(130, 130, 130), "default_NRM.png");
        second->setupCrackling(0.07f, 0.12f, 0.8f, 1.1f);
        second->setCrackling(true);
        litSprites.push_back(lit);
    }
    stage::Node* lightPH = findNamed(page, "lightPH");
    stage::Node* background = findNamed(page, "background");

    float depth = 400, ambient = 150;
    int frame = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The page's zoom moves "lightPH" (and so the light) every frame.
        if (background) background->setScale(1.0f - 0.35f * static_cast<float>(frame++ % 480) / 480.0f);
        // The page's own per-frame lighting work.
        depth = depth > 0 ? depth - 20 * DT : 400;
        ambient = ambient > 0 ? ambient - 7.5f * DT : 150;
        light->setDepth(depth);
        const auto a = static_cast<uint8_t>(ambient);
        for (std::size_t i = 0; i + 1 < litSprites.size(); ++i)
            litSprites[i]->setAmbientColor(stage::Color3B(a, a, a));
        if (lightPH && lightPH->getParent())
            light->setLightPos(lightPH->getParent()->convertToWorldSpace(lightPH->getPosition()));
        const double pageWork = msSince(start);
        total += pageWork + cpuFrame(director, scene, renderer);
    }
    const double perFrame = total / static_cast<double>(state.iterations());
    state.counters["lit_sprites"] = static_cast<double>(litSprites.size());
    state.counters["cpu_ms"] = perFrame;
    state.counters["share_of_frame"] = perFrame / FRAME_MS;
    state.counters["unlit_cpu_ms"] = unlit;
    state.counters["lights_share_of_frame"] = (perFrame - unlit) / FRAME_MS;
    state.SetLabel(book.position());
}
BENCHMARK(Amontillado24LightsCpu)->Unit(benchmark::kMicrosecond);
} // namespace
