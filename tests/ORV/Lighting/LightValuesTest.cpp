// What the lights send to their shaders, read back from the nodes' program states (no GL).

#include "LightTestSupport.h"
#include "Lighting/ORVBlur.h"
#include "Lighting/ORVCracklingLight.h"
#include "Lighting/ORVEffectSprite.h"
#include "Lighting/ORVLight.h"
#include "Lighting/ORVLightsHolder.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Lighting/ORVShaders.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/base/Random.h"
#include "stage/nodes/Label.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Texture2D.h"

#include <cmath>
#include <fstream>

using namespace lighttest;
using stage::Color3B;
using stage::Vec2;

namespace {

// The curve under test is from + (to - from) * (1 - cos(t * pi/2)), with t the elapsed share of
// the period. It is flat at its start and steepest at its end. The seed fixes the random periods
// and targets, so a failure can be repeated.
TEST(CracklingLight, FirstTransitionClimbsEasedInThenStaysContinuous) {
    stage::Random::seed(7);
    ORVCracklingLight flicker{};
    flicker.setup(0.07f, 0.12f, 0.8f, 1.1f);
    const float period = flicker.getPeriod();
    ASSERT_GE(period, 0.07f);
    ASSERT_LE(period, 0.12f);

    // A step of 1/600 s puts 42 to 72 samples in a period of 0.07 to 0.12 s, enough to compare the
    // slope at both ends.
    const float dt = 1.0f / 600.0f;
    std::vector<float> first;
    // A step of zero reads the starting value without moving time: the first transition begins at
    // the minimum brightness.
    float previous = flicker.update(0.0f);
    EXPECT_NEAR(previous, 0.8f, 1e-6f);
    // The loop stops before a step would pass the period, because that step would begin the next
    // transition. The last sample is therefore less than one step short of the target, which is
    // why 0.02 of tolerance is enough below.
    while (flicker.getElapsed() + dt <= period)
        first.push_back(flicker.update(dt));
    ASSERT_GT(first.size(), 20u);
    EXPECT_NEAR(first.back(), 1.1f, 0.02f);
    // Slow at first, fastest at the end.
    const float early = first[1] - first[0];
    // With 42 samples the early difference is about 0.0006 and the late one about 0.011, so a
    // linear ramp would fail the factor of four while the eased one passes easily.
    const float late = first[first.size() - 1] - first[first.size() - 2];
    EXPECT_LT(early, late / 4);
    for (std::size_t i = 1; i < first.size(); ++i)
        EXPECT_GE(first[i], first[i - 1]);

    // Later transitions start where the last one ended: no jumps beyond the steepest slope.
    const float steepest = (1.1f - 0.8f) * 1.5708f / 0.07f * dt * 1.05f;
    // The slope of the curve peaks at range * (pi/2) / period. The widest range, 0.3, over the
    // shortest period, 0.07 s, gives about 6.73 per second, or 0.0118 per step with the 5% margin.
    previous = first.back();
    // 6000 steps are ten seconds, long enough to cross dozens of transitions with randomly chosen
    // periods and targets.
    for (int i = 0; i < 6000; ++i) {
        const float b = flicker.update(dt);
        ASSERT_TRUE(std::isfinite(b));
        EXPECT_GE(b, 0.8f - 1e-5f);
        EXPECT_LE(b, 1.1f + 1e-5f);
        EXPECT_LE(std::fabs(b - previous), steepest) << "step " << i;
        previous = b;
    }
}

// Checks the edge where elapsed time meets the period, then set-ups that leave nothing to
// interpolate or no period to divide by.
TEST(CracklingLight, BoundaryAndDegenerateSetUps) {
    // Elapsed exactly equal to the period: the current target, no new transition.
    ORVCracklingLight exact{};
    // Equal bounds take the randomness out of the period, and 0.125 and 0.0625 are exact in
    // binary, so two updates land on the period itself rather than near it.
    exact.setup(0.125f, 0.125f, 0.5f, 1.5f);
    // Halfway through, the eased share is 1 - cos(pi/4) = 0.293, so the brightness is about 0.793
    // and not the linear 1.0.
    EXPECT_FLOAT_EQ(exact.update(0.0625f), 0.5f + 1.0f * static_cast<float>(1 - std::cos(3.14159265 / 4)));
    EXPECT_FLOAT_EQ(exact.update(0.0625f), 1.5f);
    EXPECT_FLOAT_EQ(exact.getFrom(), 0.5f);
    EXPECT_FLOAT_EQ(exact.getTo(), 1.5f);
    // Only a step beyond the period starts the next transition, and it takes the old target, 1.5,
    // as its new start.
    exact.update(0.0625f);
    EXPECT_FLOAT_EQ(exact.getFrom(), 1.5f); // now a new one began

    struct Case {
        const char* name;
        float minPeriod, maxPeriod, minB, maxB;
        bool setUp;
        float expected;
    };
    // With no usable period the brightness is expected to sit on the first target, the maximum
    // 0.9, and not to pick new targets each frame. A flicker that was never set up yields 0.
    const Case cases[] = {
        {"min = max brightness", 0.07f, 0.12f, 0.9f, 0.9f, true, 0.9f},
        {"never set up", 0, 0, 0, 0, false, 0.0f},
        {"both periods 0", 0, 0, 0.5f, 0.9f, true, 0.9f},
        {"negative periods", -1, -1, 0.5f, 0.9f, true, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ORVCracklingLight flicker{};
        if (c.setUp) flicker.setup(c.minPeriod, c.maxPeriod, c.minB, c.maxB);
        for (int i = 0; i < 200; ++i) {
            const float b = flicker.update(1.0f / 60.0f);
            // A division by a zero period would show here as NaN or infinity, and the assertion
            // ends the test at the first such value.
            ASSERT_TRUE(std::isfinite(b));
            EXPECT_NEAR(b, c.expected, 1e-6f);
        }
    }
}

// Fixture for the tests that need a running scene: the demo book is the resource root, and the
// helpers build lights and lit sprites in the order the lighting needs. The nodes are plain
// pointers that the tests never release.
class LightValues : public ::testing::Test {
protected:
    LightValues() : h(bookRoot()) {}
    // The extra shader folder is added once the harness exists and before a test builds any
    // lighting, since shader files are looked up when a lamp is initialised.
    void SetUp() override {
        addTestShaders();
        scene = stage::Scene::create();
        h.runScene(scene);
    }
    // A lit sprite of the scene with one light at `lightAt` (scene space), set up as pages do.
    ORVEffectSprite* litSprite(stage::Sprite* sprite, ORVMultiLightEffect* light,
                               Color3B ambient = {170, 170, 170}) {
        // Some tests parent the sprite themselves or put it elsewhere first, so it is added to the
        // scene only when it has no parent yet.
        if (!sprite->getParent()) scene->addChild(sprite);
        ORVEffectSprite* effect = ORVEffectSprite::createWithSpriteObject(sprite);
        effect->addMultiLightEffect(light);
        // This comes after the light is added: the shader and its array sizes are fixed by the
        // lights present at this call.
        effect->initLampWithMultipleLights(ambient, "default_NRM.png");
        return effect;
    }
    // The default position is the centre of the 768 x 1024 frame. The light is returned without a
    // parent; it gets one when an effect sprite takes it or when the test adds it to the scene.
    ORVMultiLightEffect* light(Vec2 at = Vec2(384, 512), float depth = 400) {
        ORVMultiLightEffect* l = ORVMultiLightEffect::create(scene);
        l->setDepth(depth);
        l->setLightPos(at);
        return l;
    }

    stage::testing::Harness h;
    stage::Scene* scene = nullptr;
};

TEST_F(LightValues, ALightClampsItsRadiiAndStartsWithItsDefaults) {
    ORVMultiLightEffect* l = ORVMultiLightEffect::create(scene);
    EXPECT_EQ(l->getLightPos(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(l->getDepth(), 100);
    EXPECT_FLOAT_EQ(l->getBrightness(), 1);
    EXPECT_FLOAT_EQ(l->getLightCutoffRadius(), 500);
    EXPECT_FLOAT_EQ(l->getLightHalfRadius(), 0.5f);
    EXPECT_EQ(l->getLightColor(), Color3B::WHITE);
    // The vector form joins the 2D position with the depth as z.
    EXPECT_EQ(l->getLightPosVec3(), stage::Vec3(0, 0, 100));
    ASSERT_NE(l->getBulb(), nullptr);
    EXPECT_EQ(l->getBulb()->getOpacity(), 0);

    // The cutoff radius has a floor of 1, so 0.5 is raised to it.
    l->setLightCutoffRadius(0.5f);
    EXPECT_FLOAT_EQ(l->getLightCutoffRadius(), 1);
    // The half radius is kept within 0.01 to 0.99, away from both 0 and 1: 1.2 becomes 0.99, -3
    // becomes 0.01, and 0.8 passes unchanged.
    for (auto [given, kept] : {std::pair{1.2f, 0.99f}, {-3.0f, 0.01f}, {0.8f, 0.8f}}) {
        l->setLightHalfRadius(given);
        EXPECT_FLOAT_EQ(l->getLightHalfRadius(), kept) << given;
    }
}

TEST_F(LightValues, PositionIsTakenInTheSpaceNodeAndShownOnTheBulbLabel) {
    ORVMultiLightEffect* l = ORVMultiLightEffect::create(scene);
    l->setLightPos(Vec2(384, 512));
    EXPECT_EQ(l->getLightPos(), Vec2(384, 512));
    EXPECT_EQ(l->getBulb()->getPosition(), Vec2(384, 512));
    EXPECT_EQ(l->getCoordinateLabel()->getString(), "( x: 384, y: 512 )");

    // A space node elsewhere: the point is stored in world coordinates.
    stage::Node* space = stage::Node::create();
    // The offset makes the two spaces differ: local (10.5, 20) becomes (110.5, 0) in the world.
    // The label still shows the local numbers as they were given, with decimals only where needed.
    space->setPosition(Vec2(100, -20));
    scene->addChild(space);
    ORVMultiLightEffect* moved = ORVMultiLightEffect::create(space);
    moved->setLightPos(Vec2(10.5f, 20));
    EXPECT_EQ(moved->getLightPos(), Vec2(110.5f, 0));
    EXPECT_EQ(moved->getCoordinateLabel()->getString(), "( x: 10.5, y: 20 )");
}

TEST_F(LightValues, FlickerOverwritesBrightnessOnlyOnceSetUp) {
    ORVMultiLightEffect* early = light();
    scene->addChild(early);
    // Switching the flicker on without setting it up must leave the brightness at its default, not
    // pull it down to the 0 that an unprepared flicker returns.
    early->setCrackling(true);
    h.step(5);
    EXPECT_FLOAT_EQ(early->getBrightness(), 1);

    stage::Random::seed(3);
    ORVMultiLightEffect* l = light();
    scene->addChild(l);
    l->setupCrackling(0.07f, 0.12f, 0.8f, 1.1f);
    l->setCrackling(true);
    // A value far outside the flicker's range shows that the next frame replaces what was set by
    // hand.
    l->setBrightness(10);
    h.step(1);
    EXPECT_GE(l->getBrightness(), 0.8f);
    EXPECT_LE(l->getBrightness(), 1.1f);
    l->setCrackling(false);
    // Once switched off, the light stays at the last flickering value; neither the 10 set earlier
    // nor the default comes back.
    const float last = l->getBrightness();
    h.step(3);
    EXPECT_FLOAT_EQ(l->getBrightness(), last);
}

// The anchor is the lower left corner, so the sprite's own space begins at its position. A light
// at (384, 512) seen from (100, 50) is at (284, 462), while the depth passes through unchanged as
// z. The ambient 170 becomes 170 / 255 = 0.6667.
TEST_F(LightValues, LitSpriteGetsLightPositionAndAmbientInItsOwnSpace) {
    stage::Sprite* sprite = solidSprite(64, 64);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(100, 50));
    ORVEffectSprite* effect = litSprite(sprite, light());
    EXPECT_EQ(effect->getParent(), sprite);
    h.step(1);
    expectFloats(uniform(sprite, "u_lightPos"), {284, 462, 400});
    expectFloats(uniform(sprite, "u_ambientColor"), {0.6667f, 0.6667f, 0.6667f});
    expectFloats(uniform(sprite, "u_lightColor"), {1, 1, 1});
    expectFloats(uniform(sprite, "u_cutoffRadius"), {500});
    expectFloats(uniform(sprite, "u_halfRadius"), {0.5f});
    expectFloats(uniform(sprite, "u_brightness"), {1});
    expectFloats(uniform(sprite, "u_contentSize"), {64, 64});
    ASSERT_NE(effect->getNormalMap(), nullptr);
    EXPECT_EQ(sprite->getProgramState()->getUniformTexture("u_normals"), effect->getNormalMap());

    // Two lights share the ambient colour.
    stage::Sprite* pair = solidSprite(64, 64);
    scene->addChild(pair);
    ORVEffectSprite* two = ORVEffectSprite::createWithSpriteObject(pair);
    two->addMultiLightEffect(light());
    two->addMultiLightEffect(light(Vec2(10, 10)));
    two->initLampWithMultipleLights(Color3B(170, 170, 170), "default_NRM.png");
    h.step(1);
    // The ambient 0.6667 is divided by the number of lights, giving 0.3333 for two, so that adding
    // up the lights does not multiply it. Positions are packed as three floats per light.
    expectFloats(uniform(pair, "u_ambientColor"), {0.3333f, 0.3333f, 0.3333f});
    EXPECT_EQ(uniform(pair, "u_lightPos").size(), 6u);
}

// The frame is a 180 x 260 piece trimmed from a 200 x 300 picture and shifted by (2, -4) from its
// centre. The uniforms must describe the untrimmed picture.
TEST_F(LightValues, SheetValuesFollowTheSpriteFrame) {
    stage::Texture2D* sheet = solidTexture(1024, 1024, {200, 200, 200, 255});
    struct Case {
        bool rotated;
        std::vector<float> offset;
    };
    // The margins are 10 and 20 before the shift. Upright, the offset is left 10 + 2 = 12 and top
    // 20 + 4 = 24. Rotated, it is bottom 20 - 4 = 16, then left 12.
    for (const Case& c : {Case{false, {12, 24}}, Case{true, {16, 12}}}) {
        SCOPED_TRACE(c.rotated ? "rotated" : "upright");
        stage::SpriteFrame* frame = stage::SpriteFrame::createWithTexture(
            sheet, stage::Rect(10, 20, 180, 260), c.rotated, Vec2(2, -4), stage::Size(200, 300));
        stage::Sprite* sprite = stage::Sprite::createWithSpriteFrame(frame);
        litSprite(sprite, light());
        h.step(1);
        expectFloats(uniform(sprite, "u_spritePosInSheet"), {10 / 1024.0f, 20 / 1024.0f}, 1e-6f);
        // The size is the untrimmed 200 x 300 over the sheet's 1024, not the 180 x 260 of the
        // trimmed piece, and width and height are not swapped for a rotated frame.
        expectFloats(uniform(sprite, "u_spriteSizeRelToSheet"), {200 / 1024.0f, 300 / 1024.0f}, 1e-6f);
        EXPECT_EQ(sprite->getProgramState()->getUniformInt("u_spriteRotated"), c.rotated ? 1 : 0);
        expectFloats(uniform(sprite, "u_spriteOffset"), c.offset);
        expectFloats(uniform(sprite, "u_contentSize"), {200, 300});
    }
}

// Separates what is frozen when the lamp is initialised (shader, normal map, light colour and
// number of lights) from what is sent again at each draw. Code that changes a frozen value later
// will see no effect on screen.
TEST_F(LightValues, LightingIsBuiltOnceFromTheValuesOfThatMoment) {
    stage::Sprite* sprite = solidSprite(64, 64);
    scene->addChild(sprite);
    ORVEffectSprite* effect = ORVEffectSprite::createWithSpriteObject(sprite);
    ORVMultiLightEffect* l = light();
    effect->addMultiLightEffect(l);
    h.step(2);
    EXPECT_EQ(sprite->getProgramState(), nullptr); // stock drawing until the lamp is set up

    effect->initLampWithMultipleLights(Color3B(170, 170, 170), "default_NRM.png");
    stage::ProgramState* state = sprite->getProgramState();
    ASSERT_NE(state, nullptr);
    stage::Texture2D* normals = effect->getNormalMap();
    // A second call has no effect: the program state, the normal map and the ambient colour of the
    // first call all remain.
    effect->initLampWithMultipleLights(Color3B(10, 20, 30),
                                       "Images/Normalmaps/normalmap_amontillado_p15.png");
    l->setLightColor(Color3B(255, 0, 0));
    effect->addMultiLightEffect(light(Vec2(1, 1)));
    h.step(1);
    EXPECT_EQ(sprite->getProgramState(), state);
    EXPECT_EQ(effect->getNormalMap(), normals);
    expectFloats(uniform(sprite, "u_ambientColor"), {0.6667f, 0.6667f, 0.6667f});
    expectFloats(uniform(sprite, "u_lightColor"), {1, 1, 1});
    EXPECT_EQ(uniform(sprite, "u_lightPos").size(), 3u); // the late light joined the scene, not the shader
    EXPECT_EQ(effect->getLights().size(), 2u);

    // Position, depth and brightness show at the next draw, every frame.
    for (int frame = 1; frame <= 3; ++frame) {
        // Three different values in a row prove that the uniforms are refreshed for each frame and
        // not just once after a change.
        l->setDepth(400.0f + 10.0f * frame);
        l->setBrightness(0.5f * frame);
        h.step(1);
        EXPECT_FLOAT_EQ(uniform(sprite, "u_lightPos")[2], 400.0f + 10.0f * frame);
        EXPECT_FLOAT_EQ(uniform(sprite, "u_brightness")[0], 0.5f * frame);
    }
    // The ambient colour is written at once, without a step. It is divided by the one light the
    // shader was built for, not by the two now in the list: 85 / 255 = 0.3333, where two would
    // give 0.1667.
    effect->setAmbientColor(Color3B(85, 85, 85));
    expectFloats(uniform(sprite, "u_ambientColor"), {0.3333f, 0.3333f, 0.3333f});
}

TEST_F(LightValues, OneLightOnThreeSpritesHasOneParentAndStepsOncePerFrame) {
    ORVMultiLightEffect* l = light();
    // A fixed period of one second keeps the flicker inside its first transition, so the elapsed
    // time below is a plain sum of the frame steps.
    l->setupCrackling(1.0f, 1.0f, 0.8f, 1.1f);
    std::vector<stage::Sprite*> sprites;
    for (int i = 0; i < 3; ++i) {
        sprites.push_back(solidSprite(64, 64));
        sprites.back()->setPosition(Vec2(100.0f + 100 * i, 100));
        litSprite(sprites.back(), l);
    }
    l->setCrackling(true);
    // A node can have one parent only, so the light stays with the first sprite that took it and
    // the others merely refer to it.
    EXPECT_EQ(l->getParent(), sprites[0]);
    h.step(3);
    // Three frames of 1/60 s must count as 3/60. Stepping the light once per sprite that uses it
    // would give 9/60.
    EXPECT_NEAR(l->getCracklingLight()->getElapsed(), 3.0f / 60.0f, 1e-5f);
    for (stage::Sprite* s : sprites) {
        ASSERT_NE(s->getProgramState(), nullptr);
        EXPECT_FLOAT_EQ(uniform(s, "u_brightness")[0], l->getBrightness());
    }
    // The light's parent goes: the other sprites keep their own hold on it.
    sprites[0]->removeFromParent();
    h.step(2);
    l->setDepth(123);
    h.step(1);
    // The third sprite still follows the light's depth after the parent has gone, which shows that
    // the light outlives its place in the node tree.
    EXPECT_FLOAT_EQ(uniform(sprites[2], "u_lightPos")[2], 123);
}

TEST_F(LightValues, WithoutItsShaderASpriteStaysUnlitAndSaysSo) {
    // A resource root whose one-light shader is empty, the book searched after it.
    stage::FileUtils* files = stage::FileUtils::getInstance();
    const std::string bookRootPath = files->getDefaultResourceRootPath();
    // The empty file has the same name as the book's one-light shader, so a root searched earlier
    // hides the good one. This tests an unusable file as opposed to an absent one.
    const std::string emptyRoot = h.writablePath() + "empty/";
    std::filesystem::create_directories(emptyRoot);
    std::ofstream(emptyRoot + "multipointlight_1.frag").close();

    struct Case {
        const char* name;
        int lights;
        bool emptyFile;
        bool lit;
        const char* logged;
    };
    // The shader's file name carries the number of lights, so nine lights ask for
    // multipointlight_9.frag. No lights is not an error and logs nothing, and a number above 100
    // is cut to 100 and still lit.
    const Case cases[] = {
        {"no file for 9 lights", 9, false, false, "no usable shader \"multipointlight_9.frag\""},
        {"an empty file", 1, true, false, "no usable shader \"multipointlight_1.frag\""},
        {"no lights", 0, false, false, nullptr},
        {"101 lights", 101, false, true, "101 lights on one sprite; the first 100 are used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files->setDefaultResourceRootPath(c.emptyFile ? emptyRoot : bookRootPath);
        // The book stays reachable behind the empty root, so only the shader differs and the other
        // resources can still be found.
        if (c.emptyFile) files->addSearchPath(bookRootPath);
        // File lookups are cached by name; without the purge a path resolved for an earlier case
        // could be used again under the new root.
        files->purgeCachedEntries();
        h.logs().clear();
        stage::Sprite* sprite = solidSprite(32, 32);
        scene->addChild(sprite);
        ORVEffectSprite* effect = ORVEffectSprite::createWithSpriteObject(sprite);
        for (int i = 0; i < c.lights; ++i)
            effect->addMultiLightEffect(light(Vec2(static_cast<float>(i), 0)));
        effect->initLampWithMultipleLights(Color3B(170, 170, 170), "default_NRM.png");
        // Setting the ambient colour has to be harmless on a sprite that was never lit. It runs
        // before the log is counted, so an extra message from it would fail the test.
        effect->setAmbientColor(Color3B(1, 2, 3));
        h.step(1);
        EXPECT_EQ(sprite->getProgramState() != nullptr, c.lit);
        // Lines from the two lighting classes are counted, not just searched for, so a failure
        // that is reported twice is caught as well.
        std::size_t ours = 0;
        for (const std::string& line : h.logs().lines())
            if (line.find("ORVEffectSprite") != std::string::npos ||
                line.find("ORVLightsHolder") != std::string::npos)
                ++ours;
        EXPECT_EQ(ours, c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_TRUE(h.logs().contains(c.logged));
        }
        if (c.lit) {
            EXPECT_EQ(effect->getLightsHolder()->getLightsCount(), 100);
            // One hundred positions of three floats each, and one brightness per light; the 101st
            // light has no slot.
            EXPECT_EQ(uniform(sprite, "u_lightPos").size(), 300u);
            EXPECT_EQ(uniform(sprite, "u_brightness").size(), 100u);
        }
    }
}

TEST(LightWithoutBulb, WorksWithoutItsPictureAndSaysSoOnce) {
    stage::testing::Harness h; // an empty resource folder: no "Images/lightbulb.png"
    stage::Scene* scene = stage::Scene::create();
    h.runScene(scene);
    h.logs().clear();
    ORVMultiLightEffect* l = ORVMultiLightEffect::create(scene);
    ASSERT_NE(l, nullptr);
    // The count is taken right after creation, since that is where the missing picture must be
    // reported.
    EXPECT_EQ(h.logs().count("ORVMultiLightEffect"), 1u);
    EXPECT_TRUE(h.logs().contains("lightbulb.png"));
    EXPECT_EQ(l->getBulb(), nullptr);
    scene->addChild(l);
    // Each of these calls would normally touch the bulb or its label, so they run here with the
    // bulb null. Position and flicker must work all the same, and no child may be added.
    l->setLightPos(Vec2(30, 40));
    l->setDebugMode(true);
    l->setupCrackling(0.07f, 0.12f, 0.8f, 1.1f);
    l->setCrackling(true);
    h.step(2);
    EXPECT_EQ(l->getLightPos(), Vec2(30, 40));
    EXPECT_GE(l->getBrightness(), 0.8f);
    EXPECT_EQ(l->getChildrenCount(), 0u);
}

// ORVLight and the filters on a sprite and on a skeleton of the same size.
class ShaderHelpers : public LightValues {
protected:
    // The base set-up goes first because it creates the scene that both nodes join. If the
    // skeleton fails to load, the fatal assertion in SetUp keeps the test body from running with a
    // null pointer.
    void SetUp() override {
        LightValues::SetUp();
        // A picture of 4 x 4 pixels is enough, as the size comes from the skeleton data. That is
        // 600 x 400, the same as the sprite, so differing uniforms come from the kind of node and
        // not its size.
        spine = greySkeleton(h.writablePath(), "lit", 4, 600, 400, 600);
        ASSERT_NE(spine, nullptr);
        sprite = solidSprite(600, 400);
        scene->addChild(spine);
        scene->addChild(sprite);
    }
    skeleton::SkeletonAnimation* spine = nullptr;
    stage::Sprite* sprite = nullptr;
};

TEST_F(ShaderHelpers, PointLightStartsAboveTheCentreWithItsDefaults) {
    ASSERT_TRUE(ORVShaders::isSpine(spine));
    EXPECT_FALSE(ORVShaders::isSpine(sprite));
    EXPECT_FALSE(ORVShaders::isSpine(nullptr));
    ASSERT_TRUE(ORVLight::init(sprite));
    ASSERT_TRUE(ORVLight::init(spine));
    struct Case {
        const char* name;
        stage::Node* node;
        std::vector<float> lightPos, cutoff;
    };
    // Both lights start over the centre of 600 x 400, at (300, 200), but a skeleton gets a greater
    // height and a much larger cutoff. The sheet values describe a picture that fills its whole
    // texture: origin 0, size 1, no offset.
    for (const Case& c : {Case{"sprite", sprite, {300, 200, 400}, {700}},
                          Case{"skeleton", spine, {300, 200, 1000}, {15000}}}) {
        SCOPED_TRACE(c.name);
        expectFloats(uniform(c.node, "u_contentSize"), {600, 400});
        expectFloats(uniform(c.node, "u_lightPos"), c.lightPos);
        expectFloats(uniform(c.node, "u_cutoffRadius"), c.cutoff);
        expectFloats(uniform(c.node, "u_halfRadius"), {0.5f});
        expectFloats(uniform(c.node, "u_brightness"), {2});
        expectFloats(uniform(c.node, "u_lightColor"), {1, 1, 1});
        expectFloats(uniform(c.node, "u_ambientColor"), {0, 0, 0});
        expectFloats(uniform(c.node, "u_spritePosInSheet"), {0, 0});
        expectFloats(uniform(c.node, "u_spriteSizeRelToSheet"), {1, 1});
        expectFloats(uniform(c.node, "u_spriteOffset"), {0, 0});
        EXPECT_EQ(c.node->getProgramState()->getUniformInt("u_spriteRotated"), 0);
        EXPECT_NE(c.node->getProgramState()->getUniformTexture("u_normals"), nullptr);
    }

    // These static setters apply the same limits as the light nodes: 2 becomes 0.99 and a cutoff
    // of 0 becomes 1. They write straight to the program state, so the values can be read back
    // without a step.
    ORVLight::setLightHalfRadius(sprite, 2);
    ORVLight::setLightCutoffRadius(sprite, 0);
    ORVLight::setLightColor(sprite, Color3B(255, 0, 51));
    ORVLight::setAmbientLightColor(sprite, Color3B(51, 51, 51));
    ORVLight::setBrightness(sprite, 0.7f);
    ORVLight::setLightPos(sprite, Vec2(1, 2), 3);
    expectFloats(uniform(sprite, "u_halfRadius"), {0.99f});
    expectFloats(uniform(sprite, "u_cutoffRadius"), {1});
    expectFloats(uniform(sprite, "u_lightColor"), {1, 0, 0.2f});
    expectFloats(uniform(sprite, "u_ambientColor"), {0.2f, 0.2f, 0.2f});
    expectFloats(uniform(sprite, "u_brightness"), {0.7f});
    expectFloats(uniform(sprite, "u_lightPos"), {1, 2, 3});
}

TEST_F(ShaderHelpers, PointLightSettersLeaveOtherNodesAlone) {
    // A node on its stock drawing, one with the blur and one with the multi-light state.
    stage::Sprite* plain = solidSprite(8, 8);
    scene->addChild(plain);
    ASSERT_TRUE(ORVBlur::init(sprite));
    stage::Sprite* lit = solidSprite(8, 8);
    litSprite(lit, light());
    // One frame is drawn first so that the multi-light values have been sent before the brightness
    // is remembered for comparison.
    h.step(1);
    const std::vector<float> litBrightness = uniform(lit, "u_brightness");
    for (stage::Node* node : {static_cast<stage::Node*>(plain), static_cast<stage::Node*>(sprite),
                              static_cast<stage::Node*>(lit)}) {
        ORVLight::setBrightness(node, 5);
        ORVLight::setLightHalfRadius(node, 0.3f);
        ORVLight::setLightPos(node, Vec2(1, 1), 1);
    }
    EXPECT_EQ(plain->getProgramState(), nullptr);
    EXPECT_TRUE(uniform(sprite, "u_brightness").empty());
    // The multi-light shader uses the same uniform names as the point light, so a setter that only
    // checked for the name would overwrite it here.
    EXPECT_EQ(uniform(lit, "u_brightness"), litBrightness);
    EXPECT_EQ(uniform(lit, "u_halfRadius"), std::vector<float>{0.5f});
    EXPECT_FALSE(ORVLight::hasPointLight(lit));
}

TEST_F(ShaderHelpers, FiltersAndTheirFailures) {
    ASSERT_TRUE(ORVBlur::init(spine));
    ASSERT_TRUE(ORVBlur::init(sprite));
    // For a skeleton the blur gets half the content size as its resolution, 300 x 200, while a
    // sprite of the same size gets the full 600 x 400.
    expectFloats(uniform(spine, "resolution"), {300, 200});
    expectFloats(uniform(sprite, "resolution"), {600, 400});
    expectFloats(uniform(sprite, "blurRadius"), {10});
    expectFloats(uniform(sprite, "sampleNum"), {4});
    // Initialising again on a node that already has the blur replaces both values.
    ASSERT_TRUE(ORVBlur::initWithRadiusAndSampleStep(sprite, 3, 2));
    expectFloats(uniform(sprite, "blurRadius"), {3});
    expectFloats(uniform(sprite, "sampleNum"), {2});

    // Taking the filter off puts the node back on its own drawing.
    ORVShaders::removeShader(sprite);
    EXPECT_EQ(sprite->getProgramState(), nullptr);

    // A shader that cannot be found: the node keeps what it had and nothing else is set.
    stage::ProgramState* before = spine->getProgramState();
    // Three steps make the shaders unreachable: a root without them, no further search paths, and
    // no cached lookups that still lead to the old files.
    stage::FileUtils::getInstance()->setDefaultResourceRootPath(h.writablePath());
    stage::FileUtils::getInstance()->setSearchPaths({});
    stage::FileUtils::getInstance()->purgeCachedEntries();
    h.logs().clear();
    EXPECT_EQ(ORVShaders::initGLProgramState("example_Blur.fsh", false), nullptr);
    EXPECT_FALSE(ORVBlur::initWithRadiusAndSampleStep(spine, 3, 2));
    EXPECT_FALSE(ORVLight::init(spine));
    EXPECT_EQ(spine->getProgramState(), before);
    // The radius is still the default 10 and not the 3 of the failed call, so a failure must be
    // detected before any uniform is written.
    expectFloats(uniform(spine, "blurRadius"), {10});
    // Two of the three failed calls name this file, the direct one and the blur's; the light's
    // failure must not add to them.
    EXPECT_EQ(h.logs().count("example_Blur.fsh"), 2u);
}

} // namespace
