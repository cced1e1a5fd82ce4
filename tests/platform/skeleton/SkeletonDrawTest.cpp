#include <gtest/gtest.h>

#include <fstream>

#include "SkeletonTestSupport.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Image.h"
#include "stage/render/Program.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/ProgramState.h"
#include "stage/render/StockPrograms.h"
#include "stage/testing/GLHarness.h"

using namespace skeleton;

namespace {

const stage::Color4B RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255},
    WHITE{255, 255, 255, 255};

// A 32 x 16 page: "plain" at (0, 0), 8 x 8 with red, green, blue, white quarters (top-left,
// top-right, bottom-left, bottom-right); "turned", an 8 x 4 picture with the same quarters,
// stored turned clockwise at (16, 0) as 4 x 8 pixels.
void writePage(const std::string& path) {
    std::vector<stage::Color4B> px(32 * 16, stage::Color4B(0, 0, 0, 0));
    auto at = [&](int x, int y) -> stage::Color4B& { return px[y * 32 + x]; };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            at(x, y) = y < 4 ? (x < 4 ? RED : GREEN) : (x < 4 ? BLUE : WHITE);
    // Picture pixel (px, py) of the 8 x 4 picture lands at page (16 + 3 - py, px).
    for (int py = 0; py < 4; ++py)
        for (int qx = 0; qx < 8; ++qx)
            at(16 + 3 - py, qx) = py < 2 ? (qx < 4 ? RED : GREEN) : (qx < 4 ? BLUE : WHITE);
    stage::Image::savePNG(path, &px[0].r, 32, 16, false);
}

const char* ATLAS = R"(
page.png
size: 32,16
format: RGBA8888
filter: Nearest,Nearest
repeat: none
plain
  rotate: false
  xy: 0, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
turned
  rotate: true
  xy: 16, 0
  size: 8, 4
  orig: 8, 4
  offset: 0, 0
  index: -1
)";

// "p" sits at (-30, -30) turned 90 degrees with a 20 x 20 "plain"; "t" at (20, 20) with a 40 x 20 "turned".
// The slot "mesh" on the root shows "turned" again as a 40 x 20 mesh weighted wholly on "m" at (-40, 20).
const char* JSON = R"({
  "bones": [ { "name": "root" },
             { "name": "p", "parent": "root", "x": -30, "y": -30, "rotation": 90 },
             { "name": "t", "parent": "root", "x": 20, "y": 20 },
             { "name": "m", "parent": "root", "x": -40, "y": 20 } ],
  "slots": [ { "name": "plain", "bone": "p", "attachment": "plain" },
             { "name": "turned", "bone": "t", "attachment": "turned" },
             { "name": "mesh", "bone": "root", "attachment": "mesh" } ],
  "skins": { "default": {
    "plain": { "plain": { "width": 20, "height": 20 } },
    "turned": { "turned": { "width": 40, "height": 20 } },
    "mesh": { "mesh": { "type": "mesh", "path": "turned", "width": 40, "height": 20,
                        "uvs": [0,1, 1,1, 1,0, 0,0], "triangles": [0,1,2, 2,3,0],
                        "vertices": [1, 3, -20,-10, 1, 1, 3, 20,-10, 1, 1, 3, 20,10, 1, 1, 3, -20,10, 1] } } } }
})";

class SkeletonDraw : public ::testing::Test {
protected:
    SkeletonDraw() : harness(options()) {}
    static stage::testing::HarnessOptions options() {
        stage::testing::HarnessOptions o;
        o.frameSize = stage::Size(128, 128);
        return o;
    }
    void SetUp() override {
        ASSERT_TRUE(harness.hasGL());
        scene = stage::Scene::create();
        harness.runScene(scene);
        std::string root = harness.resourceRoot();
        writePage(root + "page.png");
        std::ofstream(root + "draw.atlas") << ATLAS;
        std::ofstream(root + "draw.json") << JSON;
        node = SkeletonAnimation::createWithJsonFile("draw.json", "draw.atlas", 1.0f);
        ASSERT_TRUE(node);
        node->setPosition({64, 64});
        scene->addChild(node);
    }
    void expectColor(const stage::Vec2& at, stage::Color4B expected, int tolerance = 4) {
        stage::Color4B c = harness.pixelAt(at);
        EXPECT_NEAR(c.r, expected.r, tolerance) << at.x << "," << at.y;
        EXPECT_NEAR(c.g, expected.g, tolerance) << at.x << "," << at.y;
        EXPECT_NEAR(c.b, expected.b, tolerance) << at.x << "," << at.y;
    }

    stage::testing::GLHarness harness;
    stage::Scene* scene = nullptr;
    SkeletonAnimation* node = nullptr;
};

TEST_F(SkeletonDraw, RegionsAppearAtTheirBonesWithTheirAtlasPicturesAlsoWhenStoredTurned) {
    harness.step(1);
    // "plain" on its bone turned 90: top-left green, top-right white, bottom-left red, bottom-right blue.
    expectColor({29, 39}, GREEN);
    expectColor({39, 39}, WHITE);
    expectColor({29, 29}, RED);
    expectColor({39, 29}, BLUE);
    // "turned" comes out upright, spanning (64..104, 74..94).
    expectColor({74, 89}, RED);
    expectColor({94, 89}, GREEN);
    expectColor({74, 79}, BLUE);
    expectColor({94, 79}, WHITE);
    // The mesh comes out upright too, spanning (4..44, 74..94).
    expectColor({14, 89}, RED);
    expectColor({34, 89}, GREEN);
    expectColor({14, 79}, BLUE);
    expectColor({34, 79}, WHITE);
    // Outside all of them: the cleared background.
    expectColor({64, 40}, stage::Color4B(0, 0, 0, 255));
    expectColor({100, 70}, stage::Color4B(0, 0, 0, 255));
}

TEST_F(SkeletonDraw, HonoursOpacityColourAndNodeTransform) {
    node->setOpacity(128);
    node->setColor(stage::Color3B(255, 0, 255));
    harness.step(1);
    expectColor({94, 79}, stage::Color4B(128, 0, 128, 255), 3); // white, tinted and half faded on black
    expectColor({74, 89}, stage::Color4B(128, 0, 0, 255), 3);

    node->setOpacity(255);
    node->setColor(stage::Color3B::WHITE);
    node->setScaleX(-1); // flipped about the node's position
    harness.step(1);
    expectColor({54, 89}, RED);
    expectColor({34, 89}, GREEN);
}

TEST_F(SkeletonDraw, DrawsWithAReplacedProgramState) {
    // The alpha-test program ignores the vertex colour: an invisible node still draws through it.
    stage::Program* program =
        stage::ProgramCache::getInstance()->getProgram(stage::stock::POSITION_TEXTURE_ALPHA_TEST);
    ASSERT_TRUE(program);
    stage::RefPtr<stage::ProgramState> state = stage::ProgramState::create(program);
    ASSERT_TRUE(state);
    state->setUniformFloat("u_alphaValue", 0.5f);
    node->setOpacity(0);
    harness.step(1);
    expectColor({74, 89}, stage::Color4B(0, 0, 0, 255));
    node->setProgramState(state.get());
    EXPECT_EQ(node->getDrawProgramState(), state.get());
    harness.step(1);
    expectColor({74, 89}, RED);
}

} // namespace
