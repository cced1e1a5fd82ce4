// Mask containers: the re-parenting under the stencil clipping node, what shows, and what the
// moved children go through.

#include "ComponentBook.h"
#include "ComponentFixture.h"
#include "Utils/ORVClippingNode.h"
#include "Utils/ORVMask.h"
#include "Utils/ORVParallax2.h"
#include "Utils/ORVSpine.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/core/Device.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"
#include "stage/testing/GLHarness.h"

#include <gtest/gtest.h>

using namespace stage;

namespace {

// Checks how a mask container clips its children, by looking at the node tree and at rendered
// pixels. When the container enters a scene, its child named "mask" becomes the stencil of a
// clipping node and the other children move under that node, which sits on a black backdrop if
// that picture is found. A test loads or builds a container, steps a frame so that it is drawn,
// then reads red or green where the mask lets the pictures through and black elsewhere. Later
// tests leave out the backdrop, use a moving skeleton as the stencil, or load pages of the book.
const Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLACK(0, 0, 0, 255);

class Masks : public ::testing::Test {
protected:
    // h is built before the body runs, and options() is static because it is called while the
    // fixture is still being constructed. The resource root has to be known by then for the
    // backdrop picture to be found.
    Masks() : h(options()) {
        orvtest::installComponentFixtures(h);
        orvtest::registerFixtureReaders();
        SceneLoader::registerReader("ORVMaskReader", &ORVMaskReader::getInstance);
        scene = Scene::create();
        h.runScene(scene);
    }
    static stage::testing::HarnessOptions options() {
        stage::testing::HarnessOptions o;
        o.frameSize = Size(128, 128);
        o.resourceRoot = orvtest::demoBookPath();
        return o;
    }
    // The fixture scene's mask container, placed at `at` in the running scene.
    ORVMask* load(const std::string& file, const Vec2& at = Vec2()) {
        Node* root = SceneLoader::createNode("scenes/" + file);
        // A helper that returns a value cannot use ASSERT_NE, so the failure is recorded and null
        // is returned.
        EXPECT_NE(root, nullptr);
        if (!root) return nullptr;
        auto* mask = root->getChildByName<ORVMask>("maskContainer");
        // Placed before root joins the running scene, since joining is what makes the container
        // rearrange its children.
        mask->setPosition(at);
        scene->addChild(root);
        return mask;
    }
    // A colour channel may be off by 8, and alpha is not compared.
    void expectPixel(const Vec2& at, Color4B expected) {
        const Color4B c = h.pixelAt(at);
        EXPECT_NEAR(c.r, expected.r, 8) << at.x << "," << at.y;
        EXPECT_NEAR(c.g, expected.g, 8) << at.x << "," << at.y;
        EXPECT_NEAR(c.b, expected.b, 8) << at.x << "," << at.y;
    }

    stage::testing::GLHarness h;
    Scene* scene = nullptr;
};

TEST_F(Masks, ChildrenMoveUnderTheClippingNodeAndShowOnlyInsideTheMask) {
    ASSERT_TRUE(h.hasGL());
    const Vec2 at(8, 16);
    ORVMask* mask = load("mask_abc.csb", at);
    ASSERT_NE(mask, nullptr);
    h.step(1);

    ORVClippingNode* clip = mask->clippingNode;
    ASSERT_NE(clip, nullptr);
    // The container holds the backdrop only; the clipping node sits in it at the container's origin.
    ASSERT_EQ(mask->getChildrenCount(), 1u);
    // The clipping node hangs from the backdrop, so its own position has to undo any offset of the
    // backdrop for the content to stay where it was.
    EXPECT_EQ(clip->getParent(), mask->getChildren()[0]);
    EXPECT_EQ(clip->convertToWorldSpace(Vec2()), at);
    ASSERT_NE(clip->getStencil(), nullptr);
    EXPECT_EQ(clip->getStencil()->getName(), "mask");
    // The stencil does not show itself, yet the pixels below prove that its shape still clips at
    // opacity 0.
    EXPECT_EQ(clip->getStencil()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0);
    // Local z orders are the indices among all four children.
    EXPECT_EQ(clip->getChildByName("A")->getLocalZOrder(), 0);
    // Index 1 belongs to the mask, which became the stencil, so the orders of the others are 0, 2
    // and 3 and the gap stays.
    EXPECT_EQ(clip->getChildByName("B")->getLocalZOrder(), 2);
    auto* probe = clip->getChildByName<orvtest::MaskChildProbe>("probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->getLocalZOrder(), 3);
    EXPECT_EQ(probe->notices, 1);
    // Still where the scene file put it, relative to the container.
    EXPECT_EQ(probe->convertToWorldSpace(Vec2()), at + Vec2(120, 80));

    // The ellipse spans x 16..112, y 40..88 of the container; B covers 64..128 on both axes.
    expectPixel(at + Vec2(40, 64), RED);    // ellipse, A only
    expectPixel(at + Vec2(90, 70), GREEN);  // ellipse and B: B is above A
    expectPixel(at + Vec2(90, 100), BLACK); // B outside the ellipse
    // A point is inside when (dx / 48)^2 + (dy / 24)^2 from the centre (64, 64) is at most 1. (40,
    // 64) gives 0.25, while (20, 45) gives 0.84 + 0.63 and is outside, though within the 96 x 48
    // box.
    expectPixel(at + Vec2(20, 45), BLACK);  // A outside the ellipse, inside its box
    expectPixel(at + Vec2(4, 4), BLACK);
}

TEST_F(Masks, ASecondEnterKeepsTheContentAndAMissingStencilShowsNothing) {
    ASSERT_TRUE(h.hasGL());
    ORVMask* mask = load("mask_abc.csb");
    h.step(1);
    ORVClippingNode* clip = mask->clippingNode;
    Node* root = mask->getParent();
    {
        // The RefPtr keeps root alive while it has no parent. Passing false below leaves its
        // actions and schedules in place, so this is a plain leave and enter.
        RefPtr<Node> hold(root);
        root->removeFromParentAndCleanup(false);
        scene->addChild(root);
    }
    h.step(1);
    EXPECT_EQ(mask->clippingNode, clip);
    ASSERT_EQ(mask->getChildrenCount(), 1u);
    // One child here and three under the clipping node mean that the second enter did not wrap the
    // content again.
    EXPECT_EQ(mask->getChildren()[0]->getChildrenCount(), 1u);
    EXPECT_EQ(clip->getChildrenCount(), 3u);
    EXPECT_EQ(clip->getChildByName<orvtest::MaskChildProbe>("probe")->notices, 1);
    expectPixel(Vec2(40, 64), RED);
    // Takes the first container off the screen, so that the pixel read below depends on the second
    // one.
    root->removeFromParent();

    h.logs().clear();
    ORVMask* bare = load("mask_without_stencil.csb");
    h.step(1);
    ASSERT_NE(bare->clippingNode, nullptr);
    EXPECT_EQ(bare->clippingNode->getStencil(), nullptr);
    EXPECT_EQ(h.logs().count("no child named \"mask\""), 1u);
    expectPixel(Vec2(64, 64), BLACK);
}

// No resource root is set, so the backdrop cannot be loaded. The container logs this once, takes
// the clipping node as a direct child at its origin, and clips as before.
TEST(MaskWithoutBackdrop, TheClippingNodeGoesStraightIntoTheContainer) {
    // Only the fixtures: no "Images/blackSolid.jpg".
    stage::testing::HarnessOptions o;
    o.frameSize = Size(128, 128);
    stage::testing::GLHarness h(o);
    ASSERT_TRUE(h.hasGL());
    orvtest::installComponentFixtures(h);
    orvtest::registerFixtureReaders();
    SceneLoader::registerReader("ORVMaskReader", &ORVMaskReader::getInstance);
    Scene* scene = Scene::create();
    h.runScene(scene);
    Node* root = SceneLoader::createNode("scenes/mask_abc.csb");
    ASSERT_NE(root, nullptr);
    auto* mask = root->getChildByName<ORVMask>("maskContainer");
    mask->setPosition(8, 16);
    scene->addChild(root);
    h.step(1);
    ASSERT_NE(mask->clippingNode, nullptr);
    EXPECT_EQ(mask->clippingNode->getParent(), mask);
    EXPECT_EQ(mask->clippingNode->getPosition(), Vec2());
    EXPECT_EQ(h.logs().count("no Images/blackSolid.jpg"), 1u);
    // The points (40, 64) and (20, 45) of the container again, shifted by its position (8, 16):
    // one in the ellipse, one in a corner of its box.
    const Color4B inside = h.pixelAt(Vec2(8 + 40, 16 + 64)), outside = h.pixelAt(Vec2(8 + 20, 16 + 45));
    EXPECT_GT(inside.r, 240);
    EXPECT_LT(inside.g, 10);
    EXPECT_EQ(outside.r, 0);
}

// The view enters once with the loaded scene and once more under the clipping node, and makes a
// skeleton each time. The mask does not remove the first, so two remain. The move also ends the
// per-frame update, so the count taken after it no longer grows.
TEST_F(Masks, MovedViewsEnterTwiceKeepTheirSkeletonsAndLoseTheirUpdate) {
    ORVMask* mask = load("mask_views.csb");
    h.step(1);
    auto* view = mask->clippingNode->getChildByName<orvtest::SkeletonOnEnterView>("view");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->enters, 2);
    EXPECT_EQ(view->skeletons(), 2);
    const int updates = view->updates;
    h.step(5);
    EXPECT_EQ(view->updates, updates);
}

TEST_F(Masks, ASkeletonStencilClipsWithItsAnimatedShapeAndStandsStillWhilePaused) {
    ASSERT_TRUE(h.hasGL());
    ORVMask* mask = ORVMask::create();
    Sprite* red = Sprite::create("Images/fixture_red.png");
    // The picture is 128 x 128 and centred, so it fills the frame, and what is red on screen is
    // the shape of the stencil.
    red->setPosition(64, 64);
    mask->addChild(red);
    skeleton::SkeletonAnimation* star = ORVSpine::loadSpineNamed("spine_commons_p0_stars", 1.0f, "", "");
    ASSERT_NE(star, nullptr);
    // The name makes the skeleton the stencil, so it has to be set before the container enters the
    // scene.
    star->setName("mask");
    star->setPosition(48, 64);
    star->setAnimation(0, "animation", true);
    mask->addChild(star);
    scene->addChild(mask);
    // The star (32 x 32) slides from x 32..64 to 64..96 and back within a second.
    h.step(1);
    expectPixel(Vec2(40, 64), RED);
    expectPixel(Vec2(88, 64), BLACK);
    // That makes 30 frames, half of the one-second loop, and the star is at its far end.
    h.step(29);
    expectPixel(Vec2(40, 64), BLACK);
    expectPixel(Vec2(88, 64), RED);

    // As the menu does: the stencil is paused through the clipping node, then resumed.
    Node* stencil = mask->clippingNode->getStencil();
    ASSERT_EQ(stencil, star);
    stencil->pause();
    // Half a second would bring a running star back to 32..64, so the unchanged pixels show that
    // it stands still.
    h.step(30);
    expectPixel(Vec2(40, 64), BLACK);
    expectPixel(Vec2(88, 64), RED);
    stencil->resume();
    // Going on from the far end, the star needs these 30 frames to be back at the start.
    h.step(30);
    expectPixel(Vec2(40, 64), RED);
    expectPixel(Vec2(88, 64), BLACK);
}

TEST(MaskedBook, APageMaskShowsItsPicturesOnlyInsideAndItsParallaxKeepsMoving) {
    SceneLoader::registerReader("ORVParallax2Reader", &ORVParallax2Reader::getInstance);
    SceneLoader::registerReader("ORVMaskReader", &ORVMaskReader::getInstance);
    orvtest::ComponentBook book({"ipad", true});
    ASSERT_TRUE(book.gl().hasGL());

    // credits p2: a mask (its "mask" spans 118..1418 x 350..1850) holding a parallax container.
    Node* background = book.part("ORV/escenas/ipad/credits/credits_p2_ipad.csb", "background");
    ASSERT_NE(background, nullptr);
    book.h().step(1);
    auto* mask = background->getChildByName<ORVMask>("maskContainer");
    ASSERT_TRUE(mask && mask->clippingNode);
    auto* parallax = mask->clippingNode->getChildByName<ORVParallax2>("parallaxContainer");
    ASSERT_NE(parallax, nullptr);
    EXPECT_TRUE(parallax->isUpdateScheduled());
    ASSERT_TRUE(parallax->initWithRatios({Vec2(4, 1.5f), Vec2(2, 0.5f)}, 16, -16, 40, -40, true, false, 0.07f,
                                         0.5f, true));
    book.h().drag(Vec2(700, 1000), Vec2(600, 1000), 5);
    // A drag of -100 points counts twice at a factor of 0.07, which gives -14. The inverted x axis
    // turns that into 14, still under the bound of 16.
    EXPECT_FLOAT_EQ(parallax->parallaxNode->getPositionX(), 14);
    // The per-frame tilt step runs too.
    Device::setTilt(Vec2(0, 0.8f));
    // 0.8 lies beyond the dead zone of 0.5 given in the set-up, so these two frames move the
    // layers up.
    book.h().step(2);
    // The tilt is global, so it is put back to level for what follows.
    Device::setTilt(Vec2());
    EXPECT_GT(parallax->parallaxNode->getPositionY(), 0);
    // The first page leaves before the second is loaded, so the pixels below belong to the second
    // alone.
    background->removeFromParent();
    book.h().step(1);

    // alone p4: the picture shows inside the mask only.
    Node* holder = book.part("ORV/escenas/ipad/alone/alone_p4_ipad.csb", "pageHolder");
    ASSERT_NE(holder, nullptr);
    book.h().step(1);
    ORVClippingNode* clip = holder->getChildByName<ORVMask>("maskContainer")->clippingNode;
    ASSERT_NE(clip, nullptr);
    for (const char* name : {"image", "bug", "sun1", "sun2"})
        EXPECT_NE(clip->getChildByName(name), nullptr) << name;
    const Color4B inside = book.gl().pixelAt(Vec2(768, 1100));
    // The exact colours do not matter here; a sum over 60 just tells the picture from black.
    EXPECT_GT(inside.r + inside.g + inside.b, 60);
    const Color4B outside = book.gl().pixelAt(Vec2(100, 100));
    EXPECT_EQ(outside.r + outside.g + outside.b, 0);
}

} // namespace
