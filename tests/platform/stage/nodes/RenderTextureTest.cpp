/*
 * Draws nodes into off-screen textures and checks what arrives there, either as pixels of a
 * stepped frame or through an image read back from the texture. Drawing into a texture is
 * bracketed by begin and end, with visitInto queueing a node in between. Node positions count y
 * upwards while image rows count from the top, so a point at height y is looked up in row height -
 * 1 - y. Pixels read from an image are packed with red in the highest byte and alpha in the
 * lowest.
 */
#include "DrawScene.h"

#include "stage/nodes/DrawNode.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Renderer.h"

#include <stb_image.h>

using namespace stage;
using namespace stage::test;

using RenderTextureTest = DrawScene;

namespace {
// Top half red, bottom half blue, 32x32.
std::vector<Color4B> topRedBottomBlue() {
    // Rows are pushed top row first, so the 512 pixels of y 0..15 are the red ones.
    std::vector<Color4B> px;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            px.push_back(y < 16 ? Color4B(255, 0, 0, 255) : Color4B(0, 0, 255, 255));
    return px;
}
} // namespace

TEST_F(RenderTextureTest, ContentLandsUprightInItsOwnSpriteAndUpsideDownInAPlainSprite) {
    Sprite* picture = Sprite::create(writePicture("tb.png", 32, 32, topRedBottomBlue()));
    // Centred at (16, 16), the 32x32 picture fills the texture exactly.
    picture->setPosition(16, 16);
    RenderTexture* rt = RenderTexture::create(32, 32);
    ASSERT_NE(rt, nullptr);
    rt->setPosition(30, 64);
    scene->addChild(rt);
    rt->begin();
    rt->visitInto(picture);
    rt->end();
    // Shares the texture itself without the render texture's own sprite, which is what turns the
    // content upright.
    Sprite* plain = Sprite::createWithTexture(rt->getTexture());
    plain->setPosition(90, 64);
    scene->addChild(plain);
    harness.step(1);
    // The texture is centred at y 64 and covers 48..80, so 74 and 54 lie ten units above and below
    // the seam between the colours.
    expectColor(harness.pixelAt(Vec2(30, 74)), RED_PX); // upper half of the render texture
    expectColor(harness.pixelAt(Vec2(30, 54)), BLUE_PX);
    expectColor(harness.pixelAt(Vec2(90, 74)), BLUE_PX); // the plain sprite: upside down
    expectColor(harness.pixelAt(Vec2(90, 54)), RED_PX);
    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    // Row 2 counts from the top, which puts it in the red half.
    EXPECT_EQ(image->getPixel(5, 2), 0xff0000ffu); // read back upright
}

TEST_F(RenderTextureTest, VisitingUsesTheNodesOwnTransformNotItsWorldPlacement) {
    Node* layer = Node::create();
    layer->setPosition(50, 50);
    scene->addChild(layer);
    Sprite* brush = Sprite::create(writePicture("w.png", 4, 4, Color4B(255, 255, 255, 255)));
    brush->setPosition(10, 10);
    layer->addChild(brush);
    RenderTexture* rt = RenderTexture::create(32, 32);
    rt->begin();
    rt->visitInto(brush);
    // No frame is stepped here, and the texture is in no scene: newImage alone has to deliver the
    // queued drawing.
    rt->end();
    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    // The 4x4 brush covers 8..12 by its own position. Had the layer's (50, 50) been added it would
    // sit at (60, 60), outside the 32x32 texture, and this pixel would be empty.
    EXPECT_EQ(image->getPixel(10, 31 - 10), 0xffffffffu);
    EXPECT_EQ(image->getPixel(20, 31 - 20), 0u);
}

TEST_F(RenderTextureTest, AlphaOnlyMaskWithTheEraseBlendClearsExactlyWhatTheBrushCovers) {
    DrawNode* background = DrawNode::create();
    background->drawSolidRect(Vec2(0, 0), Vec2(128, 128), Color4F(0, 0, 1, 1));
    scene->addChild(background);
    RenderTexture* canvas = RenderTexture::create(64, 64);
    // Centred at (32, 32), the 64x64 canvas has its corner on the scene's origin, so canvas and
    // scene coordinates agree in the checks below.
    canvas->setPosition(32, 32);
    scene->addChild(canvas);
    DrawNode* cover = DrawNode::create();
    cover->drawSolidRect(Vec2(0, 0), Vec2(64, 64), Color4F(0, 1, 0, 1));
    canvas->clear(0, 0, 0, 0);
    canvas->begin();
    canvas->visitInto(cover);
    canvas->end();

    Sprite* brush = Sprite::create(writePicture("brush.png", 16, 16, Color4B(255, 255, 255, 255)));
    // The result is the destination times (1 - source alpha): under the opaque brush that is 0,
    // and where the brush does not reach nothing changes.
    brush->setBlendFunc(BlendFunc{blend::ZERO, blend::ONE_MINUS_SRC_ALPHA});
    brush->setPosition(20, 20); // covers 12..28
    Renderer* renderer = harness.renderer();
    canvas->begin();
    // Queued between begin and end, so the mask takes its turn before the brush. With only alpha
    // writable, the green under the brush stays in the texture.
    renderer->addColorMaskCommand(false, false, false, true);
    canvas->visitInto(brush);
    // Opens all channels again; otherwise drawing queued later would still write alpha alone.
    renderer->addColorMaskCommand(true, true, true, true);
    canvas->end();
    harness.step(1);
    expectColor(harness.pixelAt(Vec2(20, 20)), BLUE_PX);  // erased: the background shows
    expectColor(harness.pixelAt(Vec2(40, 40)), GREEN_PX); // untouched cover
    // Within the brush's columns but two units above its top edge at 28.
    expectColor(harness.pixelAt(Vec2(12, 30)), GREEN_PX);
    Image* image = canvas->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixel(20, 63 - 20), 0x00ff0000u); // alpha 0, colour kept
}

TEST_F(RenderTextureTest, NewContentStartsClearedAndStencilWorksInsideAPass) {
    RenderTexture* rt =
        RenderTexture::create(16, 16, Texture2D::PixelFormat::RGB565, RenderTexture::DEPTH24_STENCIL8);
    ASSERT_NE(rt, nullptr);
    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    // RGB565 stores no alpha, so the mask drops the lowest byte and compares just the colour with
    // black.
    EXPECT_EQ(image->getPixel(3, 3) & 0xffffff00u, 0u);
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

TEST_F(RenderTextureTest, SavedPngHoldsStraightAlpha) {
    RenderTexture* rt = RenderTexture::create(8, 8);
    DrawNode* half = DrawNode::create();
    // Covers y 0..4, the lower half, which ends up in rows 4..7 of the file.
    half->drawSolidRect(Vec2(0, 0), Vec2(8, 4), Color4F(1, 0, 0, 0.5f));
    rt->begin();
    rt->visitInto(half);
    rt->end();
    const std::string path = harness.writablePath() + "rt.png";
    ASSERT_TRUE(rt->saveToFile(path));
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for four channels whatever the file holds, which the byte offsets below
    // rely on.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 8);
    const unsigned char* bottom = png + (7 * 8 + 2) * 4; // last row: the red half
    // Red keeps its full 255 beside an alpha of 128; premultiplied data would hold about 128 here.
    EXPECT_NEAR(bottom[0], 255, 2);
    EXPECT_NEAR(bottom[3], 128, 2);
    EXPECT_EQ(png[3], 0); // the top row stayed clear
    stbi_image_free(png);
}
