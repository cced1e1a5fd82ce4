// What the light and filter shaders draw, on the headless GL driver: small scenes of a 256 x 256
// mid-grey sprite unless said.

#include "LightTestSupport.h"
#include "Lighting/ORVBlackAndWhite.h"
#include "Lighting/ORVBlur.h"
#include "Lighting/ORVEffectSprite.h"
#include "Lighting/ORVLight.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Lighting/ORVSepia.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/nodes/Scene.h"
#include "stage/render/Program.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/TextureCache.h"
#include "stage/testing/GLHarness.h"

#include <filesystem>
#include <fstream>

using namespace lighttest;
using stage::Color3B;
using stage::Color4B;
using stage::Vec2;

namespace {

// Side of the frame and of the design space alike, so one unit of a sprite's position is one pixel
// and the tests use the same numbers for both.
constexpr int SIZE = 256;

// Each test builds a small scene, steps a frame to draw it and reads pixels back. Pixel rows count
// from the bottom, like scene positions. Most checks compare two places or two frames with a
// tolerance, so they don't depend on the exact fall-off of the light.
class LightPixels : public ::testing::Test {
protected:
    LightPixels() : h(bookRoot(stage::Size(SIZE, SIZE))) {}
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no pixel is
        // read without a GL context.
        ASSERT_TRUE(h.hasGL());
        addTestShaders();
        scene = stage::Scene::create();
        h.runScene(scene);
    }
    stage::Sprite* centredSprite(stage::Sprite* sprite) {
        sprite->setPosition(Vec2(SIZE / 2.0f, SIZE / 2.0f));
        scene->addChild(sprite);
        return sprite;
    }
    // One light over one sprite, as pages set them up (positions in scene space).
    ORVMultiLightEffect* lightUp(stage::Sprite* sprite, Vec2 at, float depth = 60, float cutoff = 150,
                                 const std::string& normalMap = "default_NRM.png",
                                 Color3B ambient = {170, 170, 170}) {
        ORVEffectSprite* effect = ORVEffectSprite::createWithSpriteObject(sprite);
        ORVMultiLightEffect* light = ORVMultiLightEffect::create(scene);
        light->setLightCutoffRadius(cutoff);
        light->setLightHalfRadius(0.8f);
        light->setDepth(depth);
        light->setLightPos(at);
        effect->addMultiLightEffect(light);
        // This comes after the light is added because the shader file depends on the number of
        // lights: one light takes multipointlight_1.frag.
        effect->initLampWithMultipleLights(ambient, normalMap);
        // The light stays connected to the effect, so a caller can change it later and see the
        // change in the next frame.
        return light;
    }
    // Red stands for all three channels, which holds as long as picture, tint and ambient are
    // neutral.
    int grey(int x, int y) { return h.pixel(x, y).r; }
    // Mean red over a square of frame pixels.
    double mean(int x0, int y0, int side) {
        double sum = 0;
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                sum += h.pixel(x, y).r;
        return sum / (side * side);
    }

    stage::testing::GLHarness h;
    stage::Scene* scene = nullptr;
};

TEST_F(LightPixels, ALightAboveTheCentreFadesToTheAmbientAtItsReach) {
    stage::Sprite* sprite = centredSprite(solidSprite(SIZE, SIZE));
    lightUp(sprite, Vec2(128, 128));
    h.step(1);
    // (4, 4) is about 175 from the light, past the cutoff of 150, so it shows the ambient alone.
    EXPECT_GT(grey(128, 128), grey(4, 4) + 40);
    // Beyond the cutoff radius: the picture times the ambient (128 x 170 / 255).
    for (auto [x, y] : {std::pair{2, 2}, {253, 2}, {2, 253}, {253, 253}})
        EXPECT_NEAR(grey(x, y), 85, 2) << x << "," << y;
    // Everywhere a lit grey: no black, no broken pixels.
    for (int y = 0; y < SIZE; y += 5)
        for (int x = 0; x < SIZE; x += 5) {
            const Color4B c = h.pixel(x, y);
            // 83 is the ambient level of 85 less the same tolerance of 2 used for the corners.
            ASSERT_GE(c.r, 83) << x << "," << y;
            ASSERT_EQ(c.r, c.g);
            ASSERT_EQ(c.g, c.b);
        }
}

TEST_F(LightPixels, ALightNearTheTopLeftLightsTheTopLeft) {
    stage::Sprite* sprite = centredSprite(solidSprite(SIZE, SIZE));
    lightUp(sprite, Vec2(30, 226));
    h.step(1);
    // The squares lie around (25, 231), close to the light, and (231, 25), about 284 away and out
    // of reach. If the light were flipped in y, neither square would be lit; if x and y were
    // swapped, the wrong one would be.
    EXPECT_GT(mean(10, 216, 30), mean(216, 10, 30) + 40);
}

TEST_F(LightPixels, AnAtlasFrameTrimmedAndTurnedLightsLikeTheUnpackedPicture) {
    // A 64 x 48 picture (a gradient) with a transparent margin of 4 left, 12 right, 10 top, 6 bottom.
    auto picture = [](int x, int y) -> Rgba {
        if (x < 4 || x >= 52 || y < 10 || y >= 42) return {0, 0, 0, 0};
        // Red rises by 2 per column and green by 1 per row, so a shifted, turned or mirrored
        // lookup changes the colour and shows in the comparison.
        return {static_cast<uint8_t>(100 + x * 2), static_cast<uint8_t>(120 + y), 150, 255};
    };
    stage::Sprite* unpacked = stage::Sprite::createWithTexture(paintedTexture(64, 48, picture));
    // The trimmed 48 x 32 rectangle stored turned a quarter clockwise at (20, 8) of a 128 x 128 sheet:
    // picture pixel (4 + i, 41 - j) (j counted from the bottom) lands at sheet (20 + j, 8 + i).
    stage::Texture2D* sheet = paintedTexture(128, 128, [&](int sx, int sy) -> Rgba {
        // The inverse of the mapping above. Sheet pixel (20, 8) gives j = 0, i = 0 and so picture
        // pixel (4, 41), the bottom left corner of the trimmed rectangle.
        const int j = sx - 20, i = sy - 8;
        // Opaque red surrounds the frame, so a sample taken outside it stands out.
        if (j < 0 || j >= 32 || i < 0 || i >= 48) return {255, 0, 0, 255};
        return picture(4 + i, 41 - j);
    });
    // The rectangle has its unturned size, 48 x 32, though it covers 32 x 48 on the sheet. The
    // offset runs from the picture's centre to the trimmed centre, y up: (4 + 52) / 2 - 32 = -4
    // across, and (10 + 42) / 2 = 26 from the top against 24, so -2.
    stage::SpriteFrame* frame = stage::SpriteFrame::createWithTexture(sheet, stage::Rect(20, 8, 48, 32), true,
                                                                      Vec2(-4, -2), stage::Size(64, 48));
    stage::Sprite* packed = stage::Sprite::createWithSpriteFrame(frame);
    // Both must report the full 64 x 48, margins included, or the same position and light offset
    // would not mean the same place on the picture.
    ASSERT_EQ(packed->getContentSize(), unpacked->getContentSize());

    // The same picture twice, each under its own light at the same place relative to it.
    unpacked->setPosition(Vec2(64, 128));
    packed->setPosition(Vec2(192, 128));
    unpacked->setScale(1.5f);
    packed->setScale(1.5f);
    scene->addChild(unpacked);
    scene->addChild(packed);
    // The offset (-20, 15) differs in size and sign between the axes, so light worked out in the
    // sheet's turned axes would fall elsewhere on the packed copy.
    lightUp(unpacked, Vec2(64 - 20, 128 + 15), 30, 70);
    lightUp(packed, Vec2(192 - 20, 128 + 15), 30, 70);
    h.step(1);
    int compared = 0;
    // Inside the trimmed rectangle (texels 5 to 51 across, 11 to 40 down, at scale 1.5).
    for (int y = 128 - 22; y <= 128 + 16; y += 2)
        for (int x = -38; x <= 26; x += 2) {
            const Color4B a = h.pixel(64 + x, y), b = h.pixel(192 + x, y);
            EXPECT_NEAR(a.r, b.r, 3) << x << "," << y;
            EXPECT_NEAR(a.g, b.g, 3) << x << "," << y;
            EXPECT_NEAR(a.b, b.b, 3) << x << "," << y;
            // Counts samples that really show the picture. Without it two black sprites would
            // agree everywhere and pass; the loops take 33 x 20 = 660 samples.
            compared += a.r > 0;
        }
    EXPECT_GT(compared, 200);
}

TEST_F(LightPixels, ReliefFollowsTheNormalMap) {
    // Normals leaning to +x: surfaces facing a light on the right.
    writePng(h.writablePath() + "lean_NRM.png", 16, 16, [](int, int) { return Rgba{218, 128, 218, 255}; });
    // With the usual decoding, c / 255 * 2 - 1, the leaning map's 218, 128, 218 is about (0.71, 0,
    // 0.71), a tilt of 45 degrees. The default map is the control that must show no side.
    struct Case {
        const char* map;
        bool rightBrighter;
    };
    for (const Case& c : {Case{"lean_NRM.png", true}, Case{"default_NRM.png", false}}) {
        SCOPED_TRACE(c.map);
        // Takes away the sprites of the case before, which stood at the same places.
        scene->removeAllChildren();
        // The leaning map was written to the writable folder and needs its full path; the default
        // one is found by name.
        const std::string map = c.map[0] == 'l' ? h.writablePath() + c.map : c.map;
        stage::Sprite* left = solidSprite(100, 100);
        stage::Sprite* right = solidSprite(100, 100);
        left->setPosition(Vec2(64, 128));
        right->setPosition(Vec2(192, 128));
        scene->addChild(left);
        scene->addChild(right);
        // The light stands right of one sprite and, mirrored, left of the other.
        lightUp(right, Vec2(192 + 60, 128), 40, 200, map);
        lightUp(left, Vec2(64 - 60, 128), 40, 200, map);
        h.step(1);
        // The two squares mirror each other like the lights: the first spans -22 to 18 around its
        // sprite's centre, the second -18 to 22. With flat normals they must therefore match.
        const double litFromRight = mean(170, 118, 40), litFromLeft = mean(46, 118, 40);
        if (c.rightBrighter) {
            EXPECT_GT(litFromRight, litFromLeft + 20);
        } else {
            EXPECT_NEAR(litFromRight, litFromLeft, 2);
        }
    }
}

TEST_F(LightPixels, TwoLightsLightBothSides) {
    stage::Sprite* sprite = centredSprite(solidSprite(SIZE, SIZE));
    ORVEffectSprite* effect = ORVEffectSprite::createWithSpriteObject(sprite);
    // With a cutoff of 100 the lights reach x = 120 and x = 136, which leaves the middle column at
    // 128 to neither.
    for (float x : {20.0f, 236.0f}) {
        ORVMultiLightEffect* light = ORVMultiLightEffect::create(scene);
        light->setLightCutoffRadius(100);
        light->setDepth(40);
        light->setLightPos(Vec2(x, 128));
        effect->addMultiLightEffect(light);
    }
    // One call after both lights are added, so that a single shader handles the pair.
    effect->initLampWithMultipleLights(Color3B(170, 170, 170), "default_NRM.png");
    h.step(1);
    // More than the sprite's own 128, so the light lifts the picture above its unlit grey and not
    // just above the ambient.
    EXPECT_GT(grey(20, 128), 140);
    EXPECT_GT(grey(236, 128), 140);
    EXPECT_NEAR(grey(128, 128), 85, 2); // out of both reaches: the whole ambient, not half
}

TEST_F(LightPixels, FlickerStaysBetweenItsBounds) {
    stage::Sprite* sprite = centredSprite(solidSprite(SIZE, SIZE, {100, 100, 100, 255}));
    ORVMultiLightEffect* light = lightUp(sprite, Vec2(128, 128), 200, 400);
    int bounds[2];
    for (int i = 0; i < 2; ++i) {
        // The limits are drawn with steady light first, so the flicker is held against real pixels
        // and not against a computed formula.
        light->setBrightness(i == 0 ? 0.8f : 1.1f);
        h.step(1);
        bounds[i] = grey(128, 128);
    }
    // If the two levels drew the same grey, the range checks below would prove nothing.
    ASSERT_LT(bounds[0], bounds[1]);
    light->setupCrackling(0.07f, 0.12f, 0.8f, 1.1f);
    light->setCrackling(true);
    std::vector<int> seen;
    for (int frame = 0; frame < 12; ++frame) {
        h.step(1);
        const int v = grey(128, 128);
        // One grey level of slack on each side for rounding.
        EXPECT_GE(v, bounds[0] - 1);
        EXPECT_LE(v, bounds[1] + 1);
        // Stores a value when it differs from the frame before, so four entries mean at least
        // three changes within the twelve frames. A light stuck at one level would leave one
        // entry.
        if (seen.empty() || seen.back() != v) seen.push_back(v);
    }
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(LightPixels, OpacityAndTintStillApply) {
    stage::Sprite* sprite = centredSprite(solidSprite(SIZE, SIZE));
    lightUp(sprite, Vec2(128, 128));
    h.step(1);
    const int opaque = grey(128, 128), edge = grey(3, 3);
    sprite->setOpacity(128);
    h.step(1);
    // An opacity of 128 is 128 / 255, about one half, and the lit and the ambient parts must fade
    // alike.
    EXPECT_NEAR(grey(128, 128), opaque / 2, 2);
    EXPECT_NEAR(grey(3, 3), edge / 2, 2);
    // Back to full opacity first, so that the tinted red can be compared with the opaque value.
    sprite->setOpacity(255);
    sprite->setColor(Color3B(255, 0, 0));
    h.step(1);
    EXPECT_EQ(h.pixel(128, 128).g, 0);
    EXPECT_NEAR(h.pixel(128, 128).r, opaque, 2);
}

TEST_F(LightPixels, ContextRecreatedKeepsTheLitFrame) {
    stage::Sprite* sprite = centredSprite(solidSprite(SIZE, SIZE));
    lightUp(sprite, Vec2(60, 190));
    h.step(1);
    const std::vector<uint8_t> before = h.readPixels();
    stage::Renderer::notifyContextRecreated();
    h.step(1);
    // Compared byte for byte with no tolerance. The test doesn't set up the light again, so
    // shader, textures and uniforms all have to come back without its help.
    EXPECT_EQ(h.readPixels(), before);
}

TEST_F(LightPixels, PointLightOnASpriteAndOnASkeleton) {
    auto* spine = greySkeleton(h.writablePath(), "body", 16, 100, 100, 100);
    ASSERT_NE(spine, nullptr);
    spine->setPosition(Vec2(192, 128));
    scene->addChild(spine);
    stage::Sprite* sprite = solidSprite(100, 100);
    sprite->setPosition(Vec2(64, 128));
    scene->addChild(sprite);
    // The casts give the list one element type; a sprite and a skeleton would not deduce to a
    // common one.
    for (stage::Node* node : {static_cast<stage::Node*>(sprite), static_cast<stage::Node*>(spine)}) {
        ASSERT_TRUE(ORVLight::init(node));
        ORVLight::setLightCutoffRadius(node, 120);
        // The same (50, 50) has to place the light over the middle of both nodes, which the loop
        // below checks at x = 64 and x = 192.
        ORVLight::setLightPos(node, Vec2(50, 50), 30);
        ORVLight::setBrightness(node, 1);
    }
    h.step(1);
    for (int cx : {64, 192}) {
        SCOPED_TRACE(cx);
        // 47 out on each axis is just inside the 100 x 100 square. Testing two opposite corners
        // rules out a plain slope from one side to the other.
        EXPECT_GT(grey(cx, 128), grey(cx - 47, 128 - 47) + 30);
        EXPECT_GT(grey(cx, 128), grey(cx + 47, 128 + 47) + 30);
    }
}

TEST_F(LightPixels, FiltersOnAColouredPicture) {
    // Left half orange, right half dark blue: a sharp edge down the middle.
    auto picture = [](int x, int) -> Rgba {
        return x < 32 ? Rgba{230, 140, 40, 255} : Rgba{20, 40, 110, 255};
    };
    stage::Sprite* grey = stage::Sprite::createWithTexture(paintedTexture(64, 64, picture));
    stage::Sprite* sepia = stage::Sprite::createWithTexture(paintedTexture(64, 64, picture));
    stage::Sprite* blur = stage::Sprite::createWithTexture(paintedTexture(64, 64, picture));
    stage::Sprite* plain = stage::Sprite::createWithTexture(paintedTexture(64, 64, picture));
    const float xs[] = {40, 104, 168, 232};
    stage::Sprite* sprites[] = {grey, sepia, blur, plain};
    for (int i = 0; i < 4; ++i) {
        // The 64 wide sprites stand side by side with left edges at 8, 72, 136 and 200. Those are
        // the offsets added to picture columns in the reads below.
        sprites[i]->setPosition(Vec2(xs[i], 128));
        scene->addChild(sprites[i]);
    }
    ASSERT_TRUE(ORVBlackAndWhite::init(grey));
    ASSERT_TRUE(ORVSepia::init(sepia));
    ASSERT_TRUE(ORVBlur::initWithRadiusAndSampleStep(blur, 6, 4));
    h.step(1);
    // Column 20 lies in the orange half and column 52 in the blue one.
    for (int x : {20, 52}) {
        const Color4B g = h.pixel(8 + x, 128);
        EXPECT_EQ(g.r, g.g);
        EXPECT_EQ(g.g, g.b);
        const Color4B s = h.pixel(72 + x, 128);
        // The blue half is the telling case: its own channels run the other way, 20, 40, 110, so
        // this order can come only from the filter.
        EXPECT_GT(s.r, s.g);
        EXPECT_GT(s.g, s.b);
    }
    EXPECT_GT(h.pixel(8 + 20, 128).r, h.pixel(8 + 52, 128).r); // orange is the lighter grey
    // The edge: sharp in the plain copy, softened by the blur; far from it both agree.
    const int edge = 32;
    EXPECT_EQ(h.pixel(200 + edge - 2, 128).r, 230);
    // Columns 30 and 33 of the picture, on either side of the edge and well within the blur radius
    // of 6. Unblurred they would read 230 and 20.
    const int blurredBefore = h.pixel(136 + edge - 2, 128).r, blurredAfter = h.pixel(136 + edge + 1, 128).r;
    EXPECT_LT(blurredBefore, 220);
    EXPECT_GT(blurredAfter, 30);
    // Column 8 is 24 from the colour edge and 8 from the sprite's border, both beyond the radius,
    // so the blur mixes in nothing but orange.
    EXPECT_NEAR(h.pixel(136 + 8, 128).r, 230, 3);
}

TEST_F(LightPixels, AShaderThatDoesNotBuildLeavesThePictureAsItIs) {
    // A root whose one-light shader does not compile, the book searched after it.
    stage::FileUtils* files = stage::FileUtils::getInstance();
    const std::string root = h.writablePath() + "broken/";
    std::filesystem::create_directories(root);
    // It bears the real shader's file name, so the lookup meets this one first. The temporary
    // stream closes the file at once.
    std::ofstream(root + "multipointlight_1.frag") << "void main() { gl_FragColor = undeclared; }";
    // The current root has to be read before the next line replaces it. As a search path it still
    // supplies what the broken folder lacks.
    files->addSearchPath(files->getDefaultResourceRootPath());
    files->setDefaultResourceRootPath(root);
    h.logs().clear();
    stage::Sprite* sprite = centredSprite(solidSprite(SIZE, SIZE));
    ORVEffectSprite* effect = ORVEffectSprite::createWithSpriteObject(sprite);
    effect->addMultiLightEffect(ORVMultiLightEffect::create(scene));
    effect->initLampWithMultipleLights(Color3B(170, 170, 170), "default_NRM.png");
    // Called on an effect that has no shader: it must neither darken the sprite nor log a second
    // complaint.
    effect->setAmbientColor(Color3B(10, 10, 10));
    h.step(1);
    // No program state means the sprite is drawn with its default shader, hence the exact 128
    // below instead of 85.
    EXPECT_EQ(sprite->getProgramState(), nullptr);
    EXPECT_EQ(h.logs().count("ORVEffectSprite: no usable shader \"multipointlight_1.frag\""), 1u);
    EXPECT_EQ(grey(128, 128), 128);
    EXPECT_EQ(grey(3, 3), 128);
}

TEST_F(LightPixels, EveryShippedShaderBuilds) {
    int built = 0;
    for (const auto& entry : std::filesystem::directory_iterator(orvtest::demoBookPath())) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".frag" && ext != ".fsh") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        // The extra brackets around the first iterator keep this from being read as a function
        // declaration.
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each fragment shader is paired with the same stock vertex shader, and linking also
        // checks that the varyings of the two agree.
        stage::Program* program =
            stage::Program::createWithSource(stage::stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, source);
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->isLinked());
        ++built;
    }
    // Guards against a wrong or empty folder, where the loop would check nothing and the test
    // would still pass.
    EXPECT_GE(built, 12);
    // The file a sprite of 100 lights takes builds too.
    std::ifstream in(std::string(ORV_SHADER_FIXTURES_DIR) + "/multipointlight_100.frag");
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(stage::Program::createWithSource(stage::stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, source),
              nullptr);
}

} // namespace
