/*
 * Checks labels and draw nodes by what they leave in a 128x128 frame, and labels also by their
 * measured size and line count. Layout is read straight after creation, without a frame, while
 * pixel checks need a step first.
 */
#include "DrawScene.h"

#include "stage/nodes/DrawNode.h"
#include "stage/nodes/Label.h"
#include "stage/nodes/Sprite.h"

using namespace stage;
using namespace stage::test;

using LabelDrawNodeTest = DrawScene;

namespace {
// Counts the pixels of a frame region whose red channel is above 128.
int redPixels(stage::testing::GLHarness& h, const Rect& r) {
    // Bounds are cut to whole pixels; the lower edges are included and the upper ones are not.
    int n = 0;
    for (int y = static_cast<int>(r.getMinY()); y < static_cast<int>(r.getMaxY()); ++y)
        for (int x = static_cast<int>(r.getMinX()); x < static_cast<int>(r.getMaxX()); ++x)
            if (h.pixel(x, y).r > 128) ++n;
    return n;
}
} // namespace

TEST_F(LabelDrawNodeTest, LabelDrawsItsTextInsideItsContentInItsTextColour) {
    Label* label = Label::create();
    label->setString("Hill");
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setPosition(64, 64);
    scene->addChild(label);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 20);
    EXPECT_GT(size.height, 10);
    harness.step(1);
    const Rect box = label->getBoundingBox();
    EXPECT_GT(redPixels(harness, box), 30);
    // Counts the strip under the label, stopping one unit short so that a soft glyph edge does not
    // matter.
    EXPECT_EQ(redPixels(harness, Rect(0, 0, 128, box.getMinY() - 1)), 0);
    // Holds whether a glyph or the background lies at the centre: neither has any green.
    EXPECT_EQ(harness.pixelAt(Vec2(box.getMidX(), box.getMidY())).g, 0);

    label->setScale(2.5f);
    harness.step(1);
    // The enlarged text may reach past the old box, so the whole frame is counted.
    EXPECT_GT(redPixels(harness, Rect(0, 0, 128, 128)), 100);
}

TEST_F(LabelDrawNodeTest, LabelWrapsToItsWidthAndReadsUtf8) {
    // Width is fixed at 60 and height 0 leaves it to the text, which has to wrap.
    Label* label = Label::createWithSystemFont("uno dos tres cuatro", "Arial", 20, Size(60, 0));
    EXPECT_GT(label->getStringNumLines(), 1);
    EXPECT_EQ(label->getContentSize().width, 60);
    // The font does not exist, yet the label must still measure and lay out its text.
    Label* accents = Label::createWithTTF("¿Qué año?", "missing-font.ttf", 20);
    EXPECT_EQ(accents->getStringNumLines(), 1);
    EXPECT_GT(accents->getContentSize().width, 40);
}

TEST_F(LabelDrawNodeTest, SolidRectFromOriginToDestinationBehindItsParent) {
    Sprite* thumb = Sprite::create(writePicture("thumb.png", 32, 32, Color4B(0, 0, 255, 255)));
    thumb->setPosition(64, 64); // covers 48..80
    scene->addChild(thumb);
    DrawNode* frame = DrawNode::create();
    // Coordinates start at the sprite's lower left corner (48, 48), so the rectangle covers 40..88
    // in the scene. At order -1 it lies behind the sprite and shows as a border of 8: yellow at x
    // 44, nothing at x 38.
    frame->drawSolidRect(Vec2(-8, -8), Vec2(40, 40), Color4F(1, 1, 0, 1));
    thumb->addChild(frame, -1);
    expectColor(frameAt(44, 64), Color4B(255, 255, 0, 255));
    expectColor(harness.pixelAt(Vec2(64, 64)), BLUE_PX);
    expectColor(harness.pixelAt(Vec2(38, 64)), BLACK_PX);
}

TEST_F(LabelDrawNodeTest, ADrawNodeOfMoreVerticesThanOneCommandHoldsDrawsThemAll) {
    // 768 dots of 96 vertices make 73728. The last dot, at (117, 126), starts at vertex 73632, so
    // it would be missing if everything past the first command were lost.
    DrawNode* dots = DrawNode::create();
    // 24 x 32 dots of 96 vertices each: past the 65535 of one command.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x)
            dots->drawDot(Vec2(2.0f + x * 5, 2.0f + y * 4), 1.5f, Color4F(0, 1, 0, 1));
    scene->addChild(dots);
    expectColor(frameAt(2, 2), GREEN_PX);
    expectColor(harness.pixelAt(Vec2(2 + 23 * 5, 2 + 31 * 4)), GREEN_PX);
}
