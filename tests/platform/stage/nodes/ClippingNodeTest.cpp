/*
 * Draws clipped content into a 128x128 frame and reads single pixels back. The usual scene is a
 * red rectangle over the whole frame, clipped by a 64x64 picture centred at (64, 64), so the
 * stencil covers 32..96 on both axes and is opaque for x 32..64. Black therefore means that
 * clipping removed the content. frameAt() steps a frame before reading while pixelAt() reads the
 * last one, so the first check after a change to the scene has to use frameAt().
 */
#include "DrawScene.h"

#include "stage/nodes/ClippingNode.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/RenderCommand.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"

using namespace stage;
using namespace stage::test;

namespace {
// A 64x64 textured quad sent in its own space with its model-view, as skeletons send theirs.
class LocalQuad : public Node {
public:
    static LocalQuad* create(Texture2D* texture) {
        auto* q = new LocalQuad();
        q->init();
        q->_texture = texture;
        q->autorelease();
        return q;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        // Corners stay in local units and are not transformed here; the model-view set on the
        // command places them. The lower corners take texture row 1 and the upper ones row 0,
        // which keeps a picture stored from the top upright.
        const V3F_C4B_T2F v[4] = {{Vec3(0, 0, 0), Color4B::WHITE, {0, 1}},
                                  {Vec3(64, 0, 0), Color4B::WHITE, {1, 1}},
                                  {Vec3(0, 64, 0), Color4B::WHITE, {0, 0}},
                                  {Vec3(64, 64, 0), Color4B::WHITE, {1, 0}}};
        // Both triangles run counter-clockwise and share the diagonal between corners 1 and 2.
        const uint16_t indices[6] = {0, 1, 2, 3, 2, 1};
        TrianglesCommand command;
        command.vertices = v;
        command.vertexCount = 4;
        command.indices = indices;
        command.indexCount = 6;
        command.texture = _texture.get();
        // A program state set on the node from outside takes precedence over the stock one.
        command.programState =
            getProgramState() ? getProgramState()
                              : ProgramCache::getInstance()->getStockState(stock::POSITION_TEXTURE_COLOR);
        command.modelView = transform;
        renderer->addCommand(command);
    }

private:
    RefPtr<Texture2D> _texture;
};

class ClippingTest : public DrawScene {
protected:
    // A 64x64 stencil picture: opaque in its left half, transparent in the right half.
    Sprite* halfStencil() {
        std::vector<Color4B> px;
        // Every row is the same, so the direction of the rows does not affect the result.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                px.push_back(x < 32 ? Color4B(255, 255, 255, 255) : Color4B(255, 255, 255, 0));
        Sprite* s = Sprite::create(writePicture("mask.png", 64, 64, px));
        s->setPosition(64, 64);
        s->setOpacity(0); // invisible, and still clips
        return s;
    }
    ClippingNode* clipped(bool inverted, Node* stencil = nullptr) {
        ClippingNode* clip = ClippingNode::create(stencil ? stencil : halfStencil());
        // Alpha has to be above the threshold to pass. At 0, the transparent half with alpha 0 is
        // cut and the half with 255 passes.
        clip->setAlphaThreshold(0);
        clip->setInverted(inverted);
        DrawNode* content = DrawNode::create();
        // Covers the whole frame, so the stencil alone decides where red appears.
        content->drawSolidRect(Vec2(0, 0), Vec2(128, 128), Color4F(1, 0, 0, 1));
        clip->addChild(content);
        scene->addChild(clip);
        return clip;
    }
};
} // namespace

TEST_F(ClippingTest, ChildrenShowExactlyWhereTheStencilTextureAlphaIsAboveTheThreshold) {
    clipped(false);
    expectColor(frameAt(40, 64), RED_PX);
    // This pixel and the next lie on either side of the opaque edge at x = 64, which pins the cut
    // to within a pixel or so.
    expectColor(harness.pixelAt(Vec2(63, 64)), RED_PX);
    expectColor(harness.pixelAt(Vec2(65, 64)), BLACK_PX);
    expectColor(harness.pixelAt(Vec2(90, 64)), BLACK_PX);
    expectColor(harness.pixelAt(Vec2(40, 20)), BLACK_PX); // outside the stencil quad
}

TEST_F(ClippingTest, InvertedShowsTheChildrenEverywhereElse) {
    clipped(true);
    expectColor(frameAt(40, 64), BLACK_PX);
    // Inverted, both the transparent half of the picture and the area outside its quad count as
    // open.
    expectColor(harness.pixelAt(Vec2(90, 64)), RED_PX);
    expectColor(harness.pixelAt(Vec2(40, 20)), RED_PX);
}

TEST_F(ClippingTest, WithoutAStencilOrWhenHiddenNothingIsDrawnAndTheStencilFollowsTheLifecycle) {
    ClippingNode* clip = clipped(false);
    // Keeps the stencil alive after the clip lets go of it, so its running state can still be
    // read.
    RefPtr<Node> stencil = clip->getStencil();
    EXPECT_TRUE(stencil->isRunning());
    clip->setVisible(false);
    expectColor(frameAt(40, 64), BLACK_PX);
    clip->setVisible(true);
    // A clip without a stencil shows nothing, rather than showing its children unclipped.
    clip->setStencil(nullptr);
    EXPECT_FALSE(stencil->isRunning());
    expectColor(frameAt(40, 64), BLACK_PX);
}

TEST_F(ClippingTest, NestedClippingIntersectsAndTheStencilMayMove) {
    ClippingNode* outer = clipped(false);
    // Inner: the bottom half of the screen only.
    DrawNode* lower = DrawNode::create();
    lower->drawSolidRect(Vec2(0, 0), Vec2(128, 64), Color4F(1, 1, 1, 1));
    ClippingNode* inner = ClippingNode::create(lower);
    DrawNode* green = DrawNode::create();
    green->drawSolidRect(Vec2(0, 0), Vec2(128, 128), Color4F(0, 1, 0, 1));
    inner->addChild(green);
    // Added after the red content, so green covers red wherever both stencils pass. At (40, 50)
    // both do, at (40, 80) just the outer one does and red stays, and at (90, 50) the outer one
    // cuts everything.
    outer->addChild(inner);
    expectColor(frameAt(40, 50), GREEN_PX);
    expectColor(harness.pixelAt(Vec2(40, 80)), RED_PX);
    expectColor(harness.pixelAt(Vec2(90, 50)), BLACK_PX);
    outer->getStencil()->setPositionX(100); // opaque half now covers x 68..100
    expectColor(frameAt(90, 50), GREEN_PX);
    expectColor(harness.pixelAt(Vec2(40, 50)), BLACK_PX);
}

TEST_F(ClippingTest, AStencilDrawnWithItsModelViewClipsWhereItIsDrawn) {
    LocalQuad* stencil = LocalQuad::create(halfStencil()->getTexture());
    // The quad starts at its own origin, so this position makes it cover 32..96 like the centred
    // sprite. Were the model-view ignored, it would lie at 0..64 and be opaque for x 0..32: (40,
    // 64) would turn black and (20, 20) red.
    stencil->setPosition(32, 32);
    clipped(false, stencil);
    expectColor(frameAt(40, 64), RED_PX);
    expectColor(harness.pixelAt(Vec2(90, 64)), BLACK_PX);
    expectColor(harness.pixelAt(Vec2(20, 20)), BLACK_PX);
}

TEST_F(ClippingTest, ClipsInsideARenderTextureWithADepthStencilBuffer) {
    // A snapshot of a page that holds a clipping node, as the menu backdrop takes it.
    ClippingNode* clip = clipped(false);
    RenderTexture* shot =
        RenderTexture::create(128, 128, Texture2D::PixelFormat::RGB565, RenderTexture::DEPTH24_STENCIL8);
    ASSERT_NE(shot, nullptr);
    shot->beginWithClear(0, 0, 0, 1);
    shot->visitInto(clip);
    shot->end();
    Image* image = shot->newImage();
    ASSERT_NE(image, nullptr);
    // Image rows count from the top, so frame height 64 is row 127 - 64 = 63. The mask drops the
    // lowest byte and compares the three colour bytes, with red in the highest.
    EXPECT_EQ(image->getPixel(40, 127 - 64) & 0xffffff00u, 0xff000000u);
    EXPECT_EQ(image->getPixel(90, 127 - 64) & 0xffffff00u, 0u);
    EXPECT_EQ(image->getPixel(40, 127 - 20) & 0xffffff00u, 0u);
    // The pass leaves the screen's clipping as it was.
    expectColor(frameAt(40, 64), RED_PX);
    expectColor(harness.pixelAt(Vec2(90, 64)), BLACK_PX);
}
