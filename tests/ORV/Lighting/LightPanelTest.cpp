// The light tuning panel: its buttons change the panel's values, their title colours tell the
// limits, and the target's point-light shader gets the clamped values.

#include "LightTestSupport.h"
#include "Lighting/ORVLight.h"
#include "Lighting/ORVLightDebug.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Scene.h"
#include "stage/ui/Button.h"

#include <fstream>

using namespace lighttest;
using stage::Color3B;
using stage::Vec2;

namespace {

// The names under which the tests find the buttons. There are nine, and a panel given just one of
// them logs the other eight as absent.
const char* const BUTTONS[] = {"info",      "halfplus",   "halfminus", "cutplus", "cutminus",
                               "depthplus", "depthminus", "intplus",   "intminus"};

// Lights a 600 x 400 sprite, puts a full panel on it and drives that panel by taps. Results are
// read back from the panel and from the sprite's shader uniforms.
class LightPanel : public ::testing::Test {
protected:
    LightPanel() : h(bookRoot()) {}
    void SetUp() override {
        stage::Scene* scene = stage::Scene::create();
        h.runScene(scene);
        target = solidSprite(600, 400);
        target->setAnchorPoint(Vec2(0, 0));
        scene->addChild(target);
        ASSERT_TRUE(ORVLight::init(target));
        panel = ORVLightDebug::create();
        float x = 30;
        for (const char* name : BUTTONS) {
            stage::Button* b = stage::Button::create();
            b->setName(name);
            b->setContentSize(stage::Size(50, 50));
            b->setAnchorPoint(Vec2(0, 0));
            // Buttons are 50 wide at a pitch of 60, so they don't overlap and a tap reaches one of
            // them. The ninth starts at 510 and ends at 560, still within the sprite's 600.
            b->setPosition(Vec2(x, 300));
            x += 60;
            panel->addChild(b);
        }
        // The panel joins the tree last because it looks up its buttons when it is added. A button
        // added later would already have been logged as absent.
        target->addChild(panel);
    }
    void press(const std::string& name) {
        auto* b = panel->getChildByName<stage::Button>(name);
        // (25, 25) is the middle of a 50 x 50 button in its own space. A button of another size
        // needs another point here.
        h.tap(b->convertToWorldSpace(Vec2(25, 25)));
    }
    Color3B title(const std::string& name) {
        return panel->getChildByName<stage::Button>(name)->getTitleColor();
    }
    std::string info() { return panel->getChildByName<stage::Button>("info")->getTitleText(); }

    stage::testing::Harness h;
    stage::Sprite* target = nullptr;
    ORVLightDebug* panel = nullptr;
};

TEST_F(LightPanel, CutoffStopsAtZeroAndHalfRadiusShowsUnclampedValues) {
    const Color3B red(255, 0, 0), black(0, 0, 0);
    EXPECT_EQ(panel->getOpacity(), 127);
    panel->initWithValues(Vec2(100, 200), 0, 0.5f, 400, 2, 255.0f + 200.0f);
    EXPECT_EQ(panel->getOpacity(), 199); // the low 8 bits of 455
    EXPECT_EQ(info(), "Intensity: 2 Depth: 400 CutOff Radius: 0 Half Radius: 0.5");
    expectFloats(uniform(target, "u_lightPos"), {100, 200, 400});
    // The panel keeps and shows a cutoff of 0, but the shader gets at least 1.
    expectFloats(uniform(target, "u_cutoffRadius"), {1});

    press("cutminus");
    EXPECT_FLOAT_EQ(panel->getCutoffRadius(), 0);
    EXPECT_EQ(title("cutminus"), red);
    press("cutplus");
    EXPECT_FLOAT_EQ(panel->getCutoffRadius(), 100);
    EXPECT_EQ(title("cutminus"), black);
    expectFloats(uniform(target, "u_cutoffRadius"), {100});

    // Five presses take the shown value from 0.5 to 1 while the shader's copy stops at 0.99.
    // Reaching 1 leaves the title as it was; the press after it turns the title red.
    for (int i = 0; i < 5; ++i)
        press("halfplus");
    EXPECT_NE(info().find("Half Radius: 1"), std::string::npos) << info();
    expectFloats(uniform(target, "u_halfRadius"), {0.99f});
    EXPECT_NE(title("halfplus"), red);
    press("halfplus");
    EXPECT_EQ(title("halfplus"), red);

    // Depth and intensity stop at zero the same way, and the position reaches the shader with them.
    panel->updateLightPosition(Vec2(5, 6));
    // Starting from 2, three presses must end at exactly 0 and not below.
    for (int i = 0; i < 3; ++i)
        press("intminus");
    EXPECT_FLOAT_EQ(panel->getIntensity(), 0);
    EXPECT_EQ(title("intminus"), red);
    expectFloats(uniform(target, "u_brightness"), {0});
    press("depthplus");
    // Depth went from 400 to 410, and x and y are those given to updateLightPosition, not the
    // (100, 200) of the start.
    expectFloats(uniform(target, "u_lightPos"), {5, 6, 410});
}

TEST_F(LightPanel, AMissingButtonIsLoggedAndTheOthersStillWork) {
    panel->removeFromParent();
    ORVLightDebug* partial = ORVLightDebug::create();
    stage::Button* cut = stage::Button::create();
    cut->setName("cutplus");
    cut->setContentSize(stage::Size(50, 50));
    partial->addChild(cut);
    // Cleared just before the panel is added, since adding it is what writes the eight lines
    // counted below.
    h.logs().clear();
    target->addChild(partial);
    EXPECT_EQ(h.logs().count("ORVLightDebug: no button"), 8u);
    h.tap(cut->convertToWorldSpace(Vec2(25, 25)));
    EXPECT_FLOAT_EQ(partial->getCutoffRadius(), 100);
    expectFloats(uniform(target, "u_cutoffRadius"), {100});
}

TEST(LightPanelReader, BuildsThePanelFromASceneFile) {
    stage::testing::Harness h;
    stage::SceneLoader::registerReader("ORVLightDebugReader", &ORVLightDebugReader::getInstance);
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before the loader reads it.
    std::ofstream(h.resourceRoot() + "panel.csb")
        << R"({ "version": 1, "root": { "class": "ORVLightDebug", "name": "panel" } })";
    stage::Node* node = stage::SceneLoader::createNode("panel.csb");
    ASSERT_NE(dynamic_cast<ORVLightDebug*>(node), nullptr);
    EXPECT_EQ(node->getName(), "panel");
}

} // namespace
