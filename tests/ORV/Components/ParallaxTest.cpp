// Parallax containers: taking the children over, the finger and tilt steps, the bounds.

#include "ComponentBook.h"
#include "ComponentFixture.h"
#include "Utils/ORVParallax.h"
#include "Utils/ORVParallax2.h"
#include "Utils/ORVParallaxChild.h"
#include "Utils/ORVSpine.h"
#include "stage/core/Device.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Scene.h"
#include "stage/transitions/TransitionScene.h"

#include <gtest/gtest.h>

using namespace stage;

namespace {

// Runs the parallax containers on book pages and on hand-built nodes and checks how fingers and
// tilt move their layers. initWithRatios() moves the container's children into an inner
// parallaxNode and sets their ratios, the bounds, the axis inversions, the speed factor and the
// dead zone. A finger move or the tilt in a frame then shifts parallaxNode within the bounds, and
// a layer shows that shift times its ratio. Layer positions are refreshed when a frame is drawn,
// so a step comes before they are read. The tilt is global state in Device, which the destructor
// clears even after a failed assertion.
class Parallax : public ::testing::Test {
protected:
    Parallax() {
        SceneLoader::registerReader("ORVParallax2Reader", &ORVParallax2Reader::getInstance);
        orvtest::ComponentBook::standIn({"View_dorado_P5_warrior", "View_dorado_P5_crow",
                                         "View_dorado_P5_clouds", "View_dorado_P5_skull",
                                         "View_valdemar_P25_scene", "View_amontillado_P24_rat"});
    }
    ~Parallax() override { Device::setTilt(Vec2()); }

    // The page's container, set up with the page's values.
    ORVParallax2* page(const std::string& scene) {
        return book.part<ORVParallax2>(scene, "parallaxContainer");
    }
    // Where a layer shows, in the container's space.
    static Vec2 shown(ORVParallax2* container, const std::string& layer) {
        // parallaxNode moves by the full shift and corrects its children to suit their ratios, so
        // the place seen is the sum of both positions. After a shift of 10 with a ratio of 0.5, a
        // layer from x 50 sits at 45 in the node and shows at 55.
        Node* node = container->parallaxNode->getChildByName(layer);
        EXPECT_NE(node, nullptr) << layer;
        return node ? container->parallaxNode->getPosition() + node->getPosition() : Vec2();
    }
    // Sends the whole way as one move event, which matters where a test counts on a single large
    // step, and then draws a frame so that the layers follow.
    void move(const Vec2& from, const Vec2& to) {
        book.h().touchDown(1, from);
        book.h().touchMove(1, to);
        book.h().touchUp(1, to);
        book.h().step(1);
    }

    orvtest::ComponentBook book;
};

TEST_F(Parallax, LayersShowWhereTheSceneFilePutThemThenFollowTheirRatio) {
    ORVParallax2* container = ORVParallax2::create();
    container->setPosition(300, 200);
    Node* child = Node::create();
    child->setName("child");
    child->setPosition(50, 80);
    container->addChild(child);
    book.scene->addChild(container);
    // The four numbers after the ratios are the bounds: right, left, top and bottom. Two flags for
    // inverting x and y follow, then the factor and the dead zone.
    ASSERT_TRUE(
        container->initWithRatios({Vec2(0.5f, 0.5f)}, 100, -100, 100, -100, false, false, 0.1f, 0.15f, true));
    book.h().step(1);
    EXPECT_EQ(shown(container, "child"), Vec2(50, 80));
    container->moveCheckingLimits(Vec2(10, 0));
    book.h().step(1);
    EXPECT_EQ(shown(container, "child"), Vec2(55, 80));
    EXPECT_EQ(child->getLocalZOrder(), 0);

    // A second set-up changes nothing.
    book.h().logs().clear();
    // The repeated call returns false and leaves the first factor and the single inner node in
    // place, so the children are not taken over twice.
    EXPECT_FALSE(container->initWithRatios({Vec2(1, 1)}, 1, -1, 1, -1, true, true, 1, 0, false));
    EXPECT_EQ(container->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(container->factor, 0.1f);
    EXPECT_TRUE(book.h().logs().contains("set up with ratios already"));
}

TEST_F(Parallax, OneFingerMoveStepsTwiceAndFarLayersRunAhead) {
    // dorado p5
    ORVParallax2* container = page("ORV/escenas/ipad/dorado/dorado_p5_ipad.csb");
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->getChildrenCount(), 10u);
    ASSERT_TRUE(container->initWithRatios({Vec2(0, 0), Vec2(1.8f, 0.5f), Vec2(1.1f, 0.5f), Vec2(1.8f, 0.5f),
                                           Vec2(1.1f, 0.8f), Vec2(1.8f, 0), Vec2(1.8f, 0), Vec2(3.5f, 1.3f),
                                           Vec2(3.5f, 1.3f), Vec2(0, 0)},
                                          40, -40, 40, -80, false, false, 0.07f, 0.15f, true));
    container->setMultiplierXDevice(20);
    container->setMultiplierYDevice(20);
    container->setInvertYAxisDevice(true);
    container->setInvertXAxisDevice(true);
    book.h().step(1);
    const Vec2 skull = shown(container, "raptorSkull"), sky = shown(container, "sky");
    EXPECT_EQ(skull, Vec2(350, 900));
    move(Vec2(600, 1000), Vec2(700, 1000));
    // 100 points at a factor of 0.07 are 7, and the move counts twice: 14. The skull's ratio of
    // 1.8 makes that 25.2, ahead of the container's own shift, while a ratio of 0 keeps the sky in
    // place.
    EXPECT_NEAR(container->parallaxNode->getPositionX(), 14, 1e-4);
    EXPECT_NEAR(shown(container, "raptorSkull").x - skull.x, 25.2f, 1e-3);
    EXPECT_EQ(shown(container, "sky"), sky);
    // The tilt inversion leaves the finger alone.
    EXPECT_EQ(container->fingerSignX, 1);
    EXPECT_EQ(container->axisSignXDevice, -1);
}

TEST_F(Parallax, TheBoundsHoldForTargetsAndFastDrags) {
    ORVParallax2* container = page("ORV/escenas/ipad/dorado/dorado_p5_ipad.csb");
    ASSERT_TRUE(container->initWithRatios(std::vector<Vec2>(10, Vec2(1, 1)), 40, -40, 40, -80, false, false,
                                          0.07f, 0.15f, true));
    struct Case {
        Vec2 target, expected;
    } cases[] = {{Vec2(40, 0), Vec2(40, 0)},     {Vec2(41, 0), Vec2(40, 0)},
                 {Vec2(-40, 40), Vec2(-40, 40)}, {Vec2(-500, 500), Vec2(-40, 40)},
                 {Vec2(0, -80), Vec2(0, -80)},   {Vec2(3, -81), Vec2(3, -80)}};
    for (const Case& c : cases) {
        // Each axis is cut on its own: (3, -81) keeps its x of 3 and has y stopped at -80. The
        // bounds themselves can be reached.
        container->moveCheckingLimits(c.target);
        EXPECT_EQ(container->parallaxNode->getPosition(), c.expected) << c.target.x << "," << c.target.y;
    }
    // The last case leaves the node at (3, -80), and the drag below has to start from zero.
    container->moveCheckingLimits(Vec2());
    // One event of 400 points: the second step would pass the bound and stops at it.
    move(Vec2(100, 1000), Vec2(500, 1000));
    // 400 x 0.07 is 28 a step: the first gets to 28, the second would reach 56 and is cut to 40.
    EXPECT_EQ(container->parallaxNode->getPosition(), Vec2(40, 0));
}

TEST_F(Parallax, TheVerticalBoundAtZeroHoldsTheLayersOnOneSide) {
    // valdemar p25: maxTop 0, y not inverted: dragging up leaves y at 0.
    ORVParallax2* valdemar = page("ORV/escenas/ipad/valdemar/valdemar_p25_ipad.csb");
    ASSERT_EQ(valdemar->getChildrenCount(), 5u);
    ASSERT_TRUE(valdemar->initWithRatios({Vec2(0, 0), Vec2(0, 0), Vec2(0, 0), Vec2(0.8f, -0.5f), Vec2(0, 0)},
                                         40, -40, 0, -80, true, false, 0.15f, 0.15f, true));
    // A drag of 100 up asks for 2 x 0.15 x 100 = 30 upwards, and the top bound of 0 cuts it off
    // each time.
    for (int i = 0; i < 5; ++i)
        move(Vec2(700, 800), Vec2(700, 900));
    EXPECT_EQ(valdemar->parallaxNode->getPositionY(), 0);
    // Removed so that the drags below reach the second container alone.
    valdemar->removeFromParent();

    // amontillado p24: y inverted: dragging down leaves y at 0, dragging up moves down to maxBottom.
    ORVParallax2* amontillado = page("ORV/escenas/ipad/amontillado/amontillado_p24_ipad.csb");
    ASSERT_EQ(amontillado->getChildrenCount(), 6u);
    ASSERT_TRUE(amontillado->initWithRatios(
        {Vec2(4, -1), Vec2(3, 1.5f), Vec2(1.5f, 2.5f), Vec2(0, 0), Vec2(0, 0), Vec2(0, 0)}, 30, -30, 0, -36,
        true, true, 0.05f, 0.15f, true));
    const Vec2 arc = shown(amontillado, "arc");
    // With y inverted, a drag down asks for a move up of 10, which the same top bound of 0 stops.
    for (int i = 0; i < 5; ++i)
        move(Vec2(700, 900), Vec2(700, 800));
    EXPECT_EQ(amontillado->parallaxNode->getPositionY(), 0);
    move(Vec2(700, 800), Vec2(700, 900));
    // 2 x 0.05 x 100 is 10 points, downwards because y is inverted. The arc has a vertical ratio
    // of 1.5 and drops 15.
    EXPECT_NEAR(amontillado->parallaxNode->getPositionY(), -10, 1e-4);
    EXPECT_NEAR(shown(amontillado, "arc").y, arc.y - 15, 1e-3);
    // Five more drags would bring the total to -60, but the bottom bound holds at -36.
    for (int i = 0; i < 5; ++i)
        move(Vec2(700, 800), Vec2(700, 900));
    EXPECT_EQ(amontillado->parallaxNode->getPositionY(), -36);
}

TEST_F(Parallax, SwitchesAndACancelledTouch) {
    ORVParallax2* container = page("ORV/escenas/ipad/dorado/dorado_p5_ipad.csb");
    ASSERT_TRUE(container->initWithRatios(std::vector<Vec2>(10, Vec2(1, 1)), 40, -40, 40, -80, false, false,
                                          0.07f, 0.15f, true));
    container->setMultiplierXDevice(20);
    // This switch shuts out both inputs. The tilt of 0.5 is well past the dead zone and would
    // otherwise add 0.7 a frame.
    container->enabled = false;
    move(Vec2(100, 1000), Vec2(200, 1000));
    Device::setTilt(Vec2(0.5f, 0));
    book.h().step(3);
    // Level again before the container is enabled, or the next frame would add a tilt step to the
    // 7 points that the finger gives (2 x 0.07 x 50).
    Device::setTilt(Vec2());
    EXPECT_EQ(container->parallaxNode->getPosition(), Vec2());
    container->enabled = true;
    move(Vec2(100, 1000), Vec2(150, 1000));
    EXPECT_NEAR(container->parallaxNode->getPositionX(), 7, 1e-4);

    // Without touch the tilt still moves the layers: 0.5 x 0.07 x 20 per frame.
    container->touchEnabled = false;
    // These 100 points would add 14 if touch were still on, but x stays at 7.
    move(Vec2(100, 1000), Vec2(200, 1000));
    EXPECT_NEAR(container->parallaxNode->getPositionX(), 7, 1e-4);
    Device::setTilt(Vec2(0.5f, 0));
    book.h().step(1);
    Device::setTilt(Vec2());
    EXPECT_NEAR(container->parallaxNode->getPositionX(), 7.7f, 1e-4);

    // A cancelled touch changes nothing.
    container->touchEnabled = true;
    book.h().touchDown(2, Vec2(100, 1000));
    // The cancel comes at another place than the landing, so a container that took it for a move
    // would shift.
    book.h().touchCancel(2, Vec2(300, 1100));
    book.h().step(1);
    EXPECT_NEAR(container->parallaxNode->getPositionX(), 7.7f, 1e-4);
}

TEST_F(Parallax, TiltFollowsTheFormulaWithItsDeadZoneSignsAndBounds) {
    ORVParallax2* container = page("ORV/escenas/ipad/dorado/dorado_p5_ipad.csb");
    ASSERT_TRUE(container->initWithRatios(std::vector<Vec2>(10, Vec2(1, 1)), 40, -40, 40, -80, false, false,
                                          0.07f, 0.15f, true));
    container->setMultiplierXDevice(20);
    container->setMultiplierYDevice(20);
    struct Case {
        Vec2 tilt;
        bool invertX, invertY;
        Vec2 perFrame;
    } cases[] = {
        {Vec2(0, 0), false, false, Vec2(0, 0)},
        {Vec2(0.15f, -0.15f), false, false, Vec2(0, 0)}, // equal to the dead zone
        {Vec2(0.5f, -0.3f), false, false, Vec2(0.7f, -0.42f)},
        {Vec2(0.5f, -0.3f), true, true, Vec2(-0.7f, 0.42f)},
        {Vec2(0.15f, 0.3f), true, false, Vec2(0, 0.42f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tilt.x);
        // Each case starts from zero, as the shift would otherwise add up from case to case.
        container->moveCheckingLimits(Vec2());
        container->setInvertXAxisDevice(c.invertX);
        container->setInvertYAxisDevice(c.invertY);
        // The formula is asked first, which moves nothing. The two frames after it check that the
        // update applies the same step once per frame.
        EXPECT_NEAR(container->movementFromDeviceRotation(c.tilt).x, c.perFrame.x, 1e-5);
        EXPECT_NEAR(container->movementFromDeviceRotation(c.tilt).y, c.perFrame.y, 1e-5);
        Device::setTilt(c.tilt);
        book.h().step(2);
        EXPECT_NEAR(container->parallaxNode->getPositionX(), 2 * c.perFrame.x, 1e-4);
        EXPECT_NEAR(container->parallaxNode->getPositionY(), 2 * c.perFrame.y, 1e-4);
    }
    // Held long enough, the tilt ends on the bounds.
    Device::setTilt(Vec2(0.5f, -0.3f));
    container->setInvertXAxisDevice(false);
    container->setInvertYAxisDevice(false);
    // At 0.7 a frame the right bound is met after 58 frames and at 0.42 the bottom one after 191,
    // so 300 are enough for both.
    book.h().step(300);
    EXPECT_EQ(container->parallaxNode->getPosition(), Vec2(40, -80));
}

TEST_F(Parallax, SkeletonsBelowGoFirstAndExtraChildrenKeepStill) {
    // The name is static and shared by the views, so it is set before the view enters and put back
    // at the end of the test.
    orvtest::SkeletonOnEnterView::skeletonName = "spine_valdemar_p10_circulo";
    ORVParallax2* container = ORVParallax2::create();
    Node* layer = Node::create();
    layer->setName("layer");
    auto* view = orvtest::SkeletonOnEnterView::create();
    layer->addChild(view);
    Node* pair = Node::create();
    pair->addChild(ORVSpine::loadSpineNamed("spine_valdemar_p10_circulo", 1, "", ""));
    pair->addChild(ORVSpine::loadSpineNamed("spine_valdemar_p10_fondo", 1, "", ""));
    layer->addChild(pair);
    container->addChild(layer);
    Node* extra = Node::create();
    extra->setName("extra");
    extra->setPosition(30, 40);
    container->addChild(extra, 0);
    Node* extra2 = Node::create();
    extra2->setName("extra2");
    container->addChild(extra2);
    // Joining the running scene makes the view enter for the first time, which gives the one
    // skeleton checked next.
    book.scene->addChild(container);
    ASSERT_EQ(view->skeletons(), 1);

    book.h().logs().clear();
    ASSERT_TRUE(
        container->initWithRatios({Vec2(2, 2)}, 100, -100, 100, -100, false, false, 0.1f, 0.15f, true));
    // The move into parallaxNode is the second enter. The view makes a new skeleton then, and the
    // count of one shows that the old one did not come along.
    EXPECT_EQ(view->enters, 2);
    EXPECT_EQ(view->skeletons(), 1);
    // pair is a plain node that makes nothing when it enters, so the two skeletons put into it by
    // hand are removed and not replaced.
    EXPECT_EQ(pair->getChildrenCount(), 0u);
    EXPECT_EQ(book.h().logs().count("3 children but 1 ratios"), 1u);
    // The moved nodes update again.
    const int updates = view->updates;
    book.h().step(3);
    // One update per frame: none would mean that the move had ended the updates, more that it had
    // scheduled them twice.
    EXPECT_EQ(view->updates, updates + 3);
    EXPECT_TRUE(extra->isUpdateScheduled());

    container->moveCheckingLimits(Vec2(20, 10));
    book.h().step(1);
    // extra has no ratio of its own. It was taken over all the same, but the shift of (20, 10)
    // does not show on it.
    EXPECT_EQ(shown(container, "extra"), Vec2(30, 40));
    // The z order becomes the index among the children, so extra, which was added with 0, now has
    // 1.
    EXPECT_EQ(container->parallaxNode->getChildByName("extra")->getLocalZOrder(), 1);
    EXPECT_EQ(container->parallaxNode->getChildByName("extra2")->getLocalZOrder(), 2);
    orvtest::SkeletonOnEnterView::skeletonName = "spine_commons_p0_stars";

    // Leaving with a transition stops tilt sensing; the container and its bridge go with the scene.
    Director::getInstance()->replaceScene(TransitionFade::create(0.2f, Scene::create()));
    // 30 frames are half a second, well past the 0.2 second fade, so the change of scene is
    // complete.
    book.h().step(30);
}

// Counts how often the container tells it that it has been added. In the test it sits below a
// layer, not directly in the container, so the notice has to reach deeper nodes.
class ParallaxChildProbe : public ORVParallaxChild {
public:
    static ParallaxChildProbe* create() { return createRef<ParallaxChildProbe>(); }
    void addedToParallax() override { ++notices; }
    int notices = 0;
};

TEST_F(Parallax, TheEarlierContainerKeepsOffsetsAndHoldsTheTiltWhileTouched) {
    ORVParallax* container = ORVParallax::create();
    container->setPosition(300, 200);
    Node* layer = Node::create();
    layer->setName("layer");
    layer->setPosition(50, 80);
    auto* probe = ParallaxChildProbe::create();
    layer->addChild(probe);
    container->addChild(layer);
    container->scheduleUpdate(); // as the scene loader does
    book.scene->addChild(container);
    ASSERT_TRUE(
        container->initWithRatios({Vec2(1, 1)}, 100, -100, 100, -100, false, false, 0.1f, 0.15f, true));
    // The second call is refused and must not send another notice, hence the count of one below.
    EXPECT_FALSE(container->initWithRatios({Vec2(1, 1)}, 1, -1, 1, -1, false, false, 0.1f, 0.15f, true));
    EXPECT_EQ(probe->notices, 1);
    book.h().step(1);
    EXPECT_EQ(layer->getPosition(), Vec2(50, 80));

    Device::setTilt(Vec2(0.5f, 0));
    book.h().touchDown(1, Vec2(500, 500));
    // The finger is down, so the tilt is held back in these two frames and the node stays at zero.
    book.h().step(2);
    EXPECT_EQ(container->parallaxNode->getPosition(), Vec2());
    book.h().touchMove(1, Vec2(510, 500));
    // 2 x 0.1 x 10 points is 2, applied as the event arrives, before the next frame.
    EXPECT_NEAR(container->parallaxNode->getPositionX(), 2, 1e-5);
    book.h().touchUp(1, Vec2(510, 500));
    book.h().step(1);
    // With the finger gone, the tilt set earlier works again and adds 0.5 in the one frame.
    EXPECT_NEAR(container->parallaxNode->getPositionX(), 2.5f, 1e-5);
}

} // namespace
