// Children behind a widget lie behind the widget's own pictures too.

#include "../nodes/DrawScene.h"
#include "stage/nodes/DrawNode.h"
#include "stage/ui/Button.h"

using namespace stage;
using stage::test::DrawScene;
using stage::test::expectColor;

namespace {
DrawNode* square(float side, Color4F color) {
    DrawNode* node = DrawNode::create();
    node->drawSolidRect(Vec2(-side / 2, -side / 2), Vec2(side / 2, side / 2), color);
    return node;
}
} // namespace

class DrawOrder : public DrawScene {};

TEST_F(DrawOrder, NegativeChildrenDrawBehindTheWidgetsOwnPicturesAndPositiveOnesOverThem) {
    Button* button = Button::create(writePicture("red.png", 32, 32, test::RED_PX));
    ASSERT_NE(button, nullptr);
    button->setPosition(Vec2(64, 64));
    scene->addChild(button);
    // A larger green square at z -1, centred on the button: a highlight frame around it.
    DrawNode* behind = square(64, Color4F(0, 1, 0, 1));
    behind->setPosition(Vec2(16, 16));
    button->addChild(behind, -1);

    expectColor(frameAt(64, 64), test::RED_PX);   // the picture covers the frame
    expectColor(frameAt(64, 90), test::GREEN_PX); // the frame shows around it

    // A child at z 1 draws over the picture.
    DrawNode* over = square(8, Color4F(0, 0, 1, 1));
    over->setPosition(Vec2(16, 16));
    button->addChild(over, 1);
    expectColor(frameAt(64, 64), test::BLUE_PX);
    expectColor(frameAt(64, 75), test::RED_PX);
}
