/*
 * Puts small generated pictures on sprites and checks the pixels of the drawn frame, along with
 * the number of draw calls and the state that the sprites, textures and frames report. Pictures
 * are written to disk first and then loaded by name, so file lookup and the texture cache take
 * part as well. Checks sit a pixel or two inside and outside an expected edge, which catches small
 * errors in placement or scale. The later tests cover batching, custom programs, the lifetime of
 * cached textures and atlas frames read from a plist.
 */
#include "DrawScene.h"

#include "stage/io/FileUtils.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Program.h"
#include "stage/render/ProgramState.h"
#include "stage/render/Renderer.h"
#include "stage/render/SpriteFrame.h"
#include "stage/render/SpriteFrameCache.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

using namespace stage;
using namespace stage::test;

using SpriteDrawTest = DrawScene;

TEST_F(SpriteDrawTest, DrawnWhereItsTransformSaysWithOpacityAndColour) {
    Sprite* sprite = Sprite::create(writePicture("white.png", 20, 10, Color4B(255, 255, 255, 255)));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    sprite->setPosition(40, 30); // centred: covers x 30..50, y 25..35
    sprite->setColor(Color3B(255, 0, 0));
    scene->addChild(sprite);
    // The first pair of points lies one unit inside opposite corners, the points after them one
    // unit outside the left, right and top edges.
    expectColor(frameAt(31, 26), RED_PX);
    expectColor(frameAt(49, 34), RED_PX);
    expectColor(frameAt(29, 30), BLACK_PX);
    expectColor(frameAt(51, 30), BLACK_PX);
    expectColor(frameAt(40, 36), BLACK_PX);

    sprite->setOpacity(128);
    // Over black, an opacity of 128 leaves 255 * 128 / 255 = 128 of the red, while the frame
    // itself stays opaque.
    expectColor(frameAt(40, 30), Color4B(128, 0, 0, 255));

    // Rotated a quarter turn clockwise and scaled: now 20 wide, 40 tall around (80, 60).
    sprite->setOpacity(255);
    sprite->setRotation(90);
    sprite->setScale(2);
    sprite->setPosition(80, 60);
    // Half the height is now 20 and half the width 10: 18 above the centre is inside and 22 is
    // outside, 9 to the left is inside and 11 is outside.
    expectColor(frameAt(80, 78), RED_PX);
    expectColor(frameAt(80, 82), BLACK_PX);
    expectColor(frameAt(71, 60), RED_PX);
    expectColor(frameAt(69, 60), BLACK_PX);
}

TEST_F(SpriteDrawTest, PremultipliedBlendingIsRightAtSoftEdges) {
    // Half-transparent green over opaque red.
    Sprite* under = Sprite::create(writePicture("red.png", 16, 16, Color4B(255, 0, 0, 255)));
    Sprite* over = Sprite::create(writePicture("green50.png", 16, 16, Color4B(0, 255, 0, 128)));
    under->setPosition(64, 64);
    over->setPosition(64, 64);
    scene->addChild(under);
    scene->addChild(over);
    // Green adds 255 * 128 / 255 = 128, and red keeps the remaining 127 of its 255.
    expectColor(frameAt(64, 64), Color4B(127, 128, 0, 255));
    // Straight alpha: the same picture with a straight-alpha blend gives the same colour.
    over->getTexture()->setPremultipliedAlpha(true);
    over->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    expectColor(frameAt(64, 64), Color4B(127, 128, 0, 255));
}

TEST_F(SpriteDrawTest, ZOrderThenInsertionOrderDecideOverlapAndNegativeZDrawsUnderTheParent) {
    auto file = writePicture("white.png", 16, 16, Color4B(255, 255, 255, 255));
    Sprite* parent = Sprite::create(file);
    parent->setPosition(64, 64);
    parent->setColor(Color3B(255, 0, 0));
    scene->addChild(parent);
    Sprite* below = Sprite::create(file);
    below->setColor(Color3B(0, 255, 0));
    below->setPosition(8, 8); // parent's centre, in its space
    // Parent and child have the same size and centre, so drawing order alone decides which colour
    // shows. Green would mean the child was drawn last.
    parent->addChild(below, -1);
    expectColor(frameAt(64, 64), RED_PX);

    Sprite* a = Sprite::create(file);
    Sprite* b = Sprite::create(file);
    a->setColor(Color3B(0, 0, 255));
    b->setColor(Color3B(0, 255, 0));
    a->setPosition(20, 100);
    b->setPosition(20, 100);
    // The blue sprite goes in first but with the higher z, so insertion order alone would give the
    // wrong colour.
    scene->addChild(a, 1);
    scene->addChild(b, 0);
    expectColor(frameAt(20, 100), BLUE_PX);
    b->setLocalZOrder(1); // same z: the one added later is on top
    expectColor(frameAt(20, 100), GREEN_PX);
}

TEST_F(SpriteDrawTest, MissingFileGivesNullAndNullTextureGivesNull) {
    EXPECT_EQ(Sprite::create("nowhere.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    // A failed load is also logged with the name that was asked for.
    EXPECT_TRUE(harness.logs().contains("\"nowhere.png\" not found"));
}

TEST_F(SpriteDrawTest, RectFlipsAndFramesSelectWhatIsShown) {
    // Left half red, right half blue.
    std::vector<Color4B> px;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            px.push_back(x < 8 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255));
    auto file = writePicture("halves.png", 16, 8, px);
    Sprite* sprite = Sprite::create(file);
    sprite->setPosition(64, 64);
    scene->addChild(sprite);
    expectColor(frameAt(60, 64), RED_PX);
    sprite->setFlippedX(true);
    // x 60 is four units left of the centre, in the red half of the unflipped picture; mirroring
    // brings the blue half there.
    expectColor(frameAt(60, 64), BLUE_PX);
    sprite->setFlippedX(false);
    sprite->setTextureRect(Rect(8, 0, 8, 8));
    // Choosing a rect also resizes the sprite. It now covers 60..68 around the same centre, so x
    // 62 is still on it and shows the blue half.
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
    expectColor(frameAt(62, 64), BLUE_PX);

    SpriteFrame* frame = sprite->getSpriteFrame();
    ASSERT_NE(frame, nullptr);
    // The returned frame describes the sprite's current rect, not the whole texture.
    EXPECT_EQ(frame->getRect(), Rect(8, 0, 8, 8));
    EXPECT_FALSE(frame->isRotated());
    Sprite* plain = Sprite::create(file);
    SpriteFrame* whole = plain->getSpriteFrame();
    EXPECT_EQ(whole->getRect(), Rect(0, 0, 16, 8));
    // A sprite made from a whole picture has nothing trimmed: the original size equals the rect's
    // size and the offset is zero.
    EXPECT_EQ(whole->getOriginalSize(), Size(16, 8));
    EXPECT_EQ(whole->getOffset(), Vec2::ZERO);
}

TEST_F(SpriteDrawTest, ManySpritesOfOneTextureMakeOneDrawCall) {
    auto file = writePicture("dot.png", 4, 4, Color4B(255, 255, 255, 255));
    for (int i = 0; i < 30; ++i) {
        Sprite* s = Sprite::create(file);
        // Ten columns and three rows at a spacing of 12, so the 4x4 dots do not overlap.
        s->setPosition(static_cast<float>(4 + (i % 10) * 12), static_cast<float>(10 + (i / 10) * 12));
        scene->addChild(s);
    }
    harness.step(1);
    // Each sprite still queues its own command; the renderer merges the 30 into one draw because
    // texture, blending and program are the same.
    EXPECT_EQ(harness.renderer()->getFrameStats().commands, 30u);
    EXPECT_EQ(harness.renderer()->getDrawCallCount(), 1u);
}

TEST_F(SpriteDrawTest, CustomProgramStateUniformsSetAfterQueueingAreUsed) {
    // Writes brightness to the red channel alone, so the value used at drawing time can be read
    // straight from the pixel.
    const char* fragment = R"(
precision mediump float;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_brightness;
void main() { gl_FragColor = vec4(u_brightness, 0.0, 0.0, 1.0) * texture2D(u_texture, v_texCoord).a; }
)";
    // The fragment source has to declare its varyings under the names the stock vertex shader
    // writes, or the two would not link.
    Program* program = Program::createWithSource(stock::POSITION_TEXTURE_COLOR_NO_MVP_VERT, fragment);
    ASSERT_NE(program, nullptr);
    auto file = writePicture("w.png", 8, 8, Color4B(255, 255, 255, 255));
    Sprite* lit = Sprite::create(file);
    Sprite* plain = Sprite::create(file);
    lit->setPosition(30, 30);
    plain->setPosition(90, 30);
    lit->setProgramState(ProgramState::create(program));
    // A first value that must not reach the screen: 0.2 would give a red of 51 rather than 255.
    lit->getProgramState()->setUniformFloat("u_brightness", 0.2f);
    scene->addChild(lit);
    scene->addChild(plain);
    // A child that sets its parent's uniform while it is visited: after the parent queued its draw.
    struct Setter : Node {
        // A plain pointer back to the parent. The parent holds this child, so a counted reference
        // here would form a cycle.
        Sprite* target = nullptr;
        void draw(Renderer*, const Mat4&, uint32_t) override {
            target->getProgramState()->setUniformFloat("u_brightness", 1.0f);
        }
    };
    auto* setter = new Setter();
    setter->target = lit;
    lit->addChild(setter);
    // Gives up the reference that came with new, leaving the parent as the owner.
    setter->release();
    harness.step(1);
    // Full red shows that uniforms are read when the queue is drawn, not when the command is
    // queued.
    expectColor(harness.pixelAt(Vec2(30, 30)), RED_PX);
    expectColor(harness.pixelAt(Vec2(90, 30)), Color4B(255, 255, 255, 255));
    // The same texture is no longer enough to batch: the custom program state forces a draw of its
    // own.
    EXPECT_EQ(harness.renderer()->getDrawCallCount(), 2u);
    EXPECT_EQ(plain->getProgramState(), nullptr);
}

TEST_F(SpriteDrawTest, TexturesAreSharedByFullPathAndUnusedOnesPurged) {
    auto file = writePicture("shared.png", 4, 4, Color4B(255, 255, 255, 255));
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* a = cache->addImage(file);
    ASSERT_NE(a, nullptr);
    // The short name and the full path lead to one cache entry, so the same texture object comes
    // back.
    EXPECT_EQ(cache->addImage(harness.resourceRoot() + file), a);
    Sprite* s = Sprite::createWithTexture(a);
    scene->addChild(s);
    // The sprite still uses the texture, so this purge has to leave it in the cache.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(file), a);
    s->removeFromParent();
    // The step comes before the purge so that the removed sprite has let go of the texture by
    // then.
    harness.step(1);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(file), nullptr);
}

TEST_F(SpriteDrawTest, AtlasFramesLoadByNameWithTheirRectRotationAndOffset) {
    std::vector<Color4B> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            px.push_back(x < 16 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255));
    writePicture("atlas.png", 32, 16, px);
    // Builds one frame entry in the layout the plist uses: rect, offset and size as strings in
    // braces, rotation as a bool.
    auto frame = [](const char* rect, bool rotated, const char* offset, const char* source) {
        ValueMap f;
        f["frame"] = rect;
        f["rotated"] = rotated;
        f["offset"] = offset;
        f["sourceSize"] = source;
        return Value(f);
    };
    ValueMap frames;
    frames["red.png"] = frame("{{0,0},{16,16}}", false, "{0,0}", "{16,16}");
    // A 16x16 region cut from a 20x20 original, with its centre shifted by (1, -2) from the
    // original's centre.
    frames["blue.png"] = frame("{{16,0},{16,16}}", false, "{1,-2}", "{20,20}");
    frames["turned.png"] = frame("{{16,0},{16,8}}", true, "{0,0}", "{16,8}");
    ValueMap meta;
    meta["format"] = 2;
    meta["textureFileName"] = "atlas.png";
    ValueMap plist;
    plist["frames"] = frames;
    plist["metadata"] = meta;
    // Written into the resource root so that the bare names of the plist and its texture can be
    // found below.
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(plist, harness.resourceRoot() + "atlas.plist"));

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("atlas.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("missing.plist"));
    SpriteFrame* blue = cache->getSpriteFrameByName("blue.png");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->getRect(), Rect(16, 0, 16, 16));
    EXPECT_EQ(blue->getOffset(), Vec2(1, -2));
    EXPECT_EQ(blue->getOriginalSize(), Size(20, 20));
    EXPECT_TRUE(cache->getSpriteFrameByName("turned.png")->isRotated());
    EXPECT_EQ(cache->getSpriteFrameByName("none.png"), nullptr);

    Sprite* red = Sprite::createWithSpriteFrameName("red.png");
    Sprite* b = Sprite::createWithSpriteFrameName("blue.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(b, nullptr);
    // The sprite takes the original's size, not that of the 16x16 region, so trimming does not
    // alter layout.
    EXPECT_EQ(b->getContentSize(), Size(20, 20));
    red->setPosition(30, 30);
    b->setPosition(90, 30);
    scene->addChild(red);
    scene->addChild(b);
    expectColor(frameAt(30, 30), RED_PX);
    // The visible region is centred at (90 + 1, 30 - 2).
    expectColor(harness.pixelAt(Vec2(91, 28)), BLUE_PX);
    SpriteFrame* current = b->getSpriteFrame();
    EXPECT_EQ(current->getOffset(), Vec2(1, -2));
    EXPECT_EQ(current->getOriginalSize(), Size(20, 20));
    // The sprite still matches the cached frame it was created from, offset and original size
    // included.
    EXPECT_TRUE(b->isFrameDisplayed(blue));
}
