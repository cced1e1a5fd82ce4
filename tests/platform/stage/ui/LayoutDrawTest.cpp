/*
 * Checks what layouts and pictures put on the screen by running a scene in a small GL frame,
 * stepping it and reading single pixels back. A change to a node shows only in a frame drawn after
 * it, so a step comes between a change and the pixels that judge it. The pixel tests skip without
 * a display, while the text test only measures sizes and runs regardless.
 */
#include "stage/io/FileUtils.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/GLHarness.h"
#include "stage/ui/ImageView.h"
#include "stage/ui/Layout.h"
#include "stage/ui/Text.h"

#include <gtest/gtest.h>

using namespace stage;

namespace {
stage::testing::HarnessOptions smallFrame() {
    stage::testing::HarnessOptions options;
    options.frameSize = Size(128, 128);
    return options;
}
} // namespace

TEST(LayoutDraw, BackgroundFillsTheLayoutAndClippingKeepsChildrenInside) {
    stage::testing::GLHarness harness(smallFrame());
    if (!harness.hasGL()) GTEST_SKIP() << "no EGL display";
    Scene* scene = Scene::create();
    Layout* clip = Layout::create();
    clip->setContentSize(Size(64, 64));
    clip->setPosition(Vec2(32, 32)); // covers 32..96
    Layout* red = Layout::create();
    red->setContentSize(Size(128, 128));
    // In frame terms it starts at 32 - 32 = 0 and reaches 128 both ways.
    red->setPosition(Vec2(-32, -32)); // the whole frame unless clipped
    red->setBackGroundColor(Color3B(255, 0, 0));
    clip->addChild(red);
    scene->addChild(clip);
    harness.runScene(scene);
    harness.step(1);
    EXPECT_GT(harness.pixelAt(Vec2(10, 10)).r, 200);
    EXPECT_GT(harness.pixelAt(Vec2(64, 64)).r, 200);

    for (auto type : {Layout::ClippingType::SCISSOR, Layout::ClippingType::STENCIL}) {
        clip->setClippingEnabled(true);
        clip->setClippingType(type);
        harness.step(1);
        // Both dark points lie outside 32..96, one below and one above, so two opposite corners of
        // the clip are tested.
        EXPECT_LT(harness.pixelAt(Vec2(10, 10)).r, 50);
        EXPECT_LT(harness.pixelAt(Vec2(110, 110)).r, 50);
        EXPECT_GT(harness.pixelAt(Vec2(64, 64)).r, 200);
    }
}

TEST(LayoutDraw, TextTakesTheSizeOfItsLine) {
    stage::testing::GLHarness harness(smallFrame());
    Text* text = Text::create("Who goes there?", 20);
    // Copied by value, so the old width is still there to compare after setString.
    const Size line = text->getContentSize();
    EXPECT_GT(line.width, 40);
    EXPECT_GT(line.height, 10);
    text->setString("Who?");
    EXPECT_LT(text->getContentSize().width, line.width);
}

TEST(LayoutDraw, ImageViewShowsItsPictureInItsOwnRectangle) {
    stage::testing::GLHarness harness(smallFrame());
    if (!harness.hasGL()) GTEST_SKIP() << "no EGL display";
    FileUtils::getInstance()->setDefaultResourceRootPath(stage::testing::Harness::sourceDir() +
                                                         "/tests/platform/stage/loader/fixtures/");
    Scene* scene = Scene::create();
    // An 8 x 6 blue picture shown 8 times larger, centred: covers 32..96 x 40..88.
    ImageView* image = ImageView::create("pictures/blue.png");
    ASSERT_NE(image, nullptr);
    image->setScale(8);
    image->setPosition(Vec2(64, 64));
    scene->addChild(image);
    harness.runScene(scene);
    harness.step(1);
    EXPECT_GT(harness.pixelAt(Vec2(90, 84)).b, 200);
    EXPECT_LT(harness.pixelAt(Vec2(20, 30)).b, 50);
    // Given a larger rectangle, the picture stays in its middle.
    image->setContentSize(Size(12, 10));
    harness.step(1);
    EXPECT_GT(harness.pixelAt(Vec2(64, 64)).b, 200);
    EXPECT_GT(harness.pixelAt(Vec2(90, 84)).b, 200);
    // The rectangle is now 12 x 8 = 96 wide and covers 16..112, but the picture still ends at 96.
    // A stretched picture would make x = 100 blue.
    EXPECT_LT(harness.pixelAt(Vec2(100, 64)).b, 50);
}
