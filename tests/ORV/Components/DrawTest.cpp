// Finger painting on a fixture scene: the dabs where a finger lands and along its moves, erasing,
// several fingers at once, the particles each finger carries and the painting sound.

#include "../Menu/MenuFixture.h"
#include "ComponentBook.h"
#include "ComponentFixture.h"
#include "Pages/ORVTextPage.h"
#include "Utils/ORVDraw.h"
#include "fmod/Channel.h"
#include "stage/base/Random.h"
#include "stage/core/Director.h"
#include "stage/core/GLView.h"
#include "stage/nodes/ParticleSystem.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace stage;

namespace {

// Loads a painting component from a fixture scene, sends it finger events and checks the paint and
// particles that come of them. The constructor registers the reader before it loads the scene,
// since the loader looks the component's class up by name. A test then sets brush fields, sends
// touches through the harness or touches(), and reads the result from the canvas with alpha(). A
// finger that is down has its particle system in touchParticles. The later tests run the same
// component on a page of the whole book, where using the menu clears that map. A failed load
// leaves draw null.
class Draw : public ::testing::Test {
protected:
    Draw() {
        SceneLoader::registerReader("ORVDrawReader", &ORVDrawReader::getInstance);
        Node* root = SceneLoader::createNode("scenes/draw.csb");
        draw = root ? root->getChildByName<ORVDraw>("draw") : nullptr;
        if (root) book.scene->addChild(root);
    }
    // The canvas's alpha at a point of the component's space.
    int alpha(const Vec2& p) {
        // newImage() gives a picture of the canvas, held by the RefPtr until the return. -1 stands
        // for no picture, so it cannot be taken for a clear pixel, which is 0.
        RefPtr<Image> image(draw->canvas->newImage());
        if (!image) return -1;
        // Image rows run from the top and the component's y from the bottom, so y 100 on the 256
        // high canvas is row 155. The low byte of the pixel is its alpha.
        return static_cast<int>(
            image->getPixel(static_cast<int>(p.x), image->getHeight() - 1 - static_cast<int>(p.y)) & 0xff);
    }
    // One event for several fingers, in design coordinates (the frame is the design size).
    void touches(void (GLView::*phase)(int, const int[], const float[], const float[]), std::vector<int> ids,
                 std::vector<Vec2> points) {
        // The points travel in one call of the given GLView handler, which a series of
        // single-finger calls would not do. The count comes from ids, so points needs an entry for
        // each id.
        std::vector<float> xs, ys;
        const float height = Director::getInstance()->getOpenGLView()->getFrameSize().height;
        for (const Vec2& p : points) {
            xs.push_back(p.x);
            // View coordinates count y from the top: with a frame 256 high, y 80 is sent as 176.
            ys.push_back(height - p.y);
        }
        (Director::getInstance()->getOpenGLView()->*phase)(static_cast<int>(ids.size()), ids.data(),
                                                           xs.data(), ys.data());
    }
    void useParticles() { draw->particleFile = "Particles/draw_trail.plist"; }

    orvtest::ComponentBook book{{"ipad", true, Size(256, 256)}};
    ORVDraw* draw = nullptr;
};

// The fixed seed makes the 200 draws repeatable. Opacity is a whole number from 1 to 15, so at
// least 12 of the 15 values should turn up, while rotation and scale are floats that seldom
// repeat, hence at least 190 different ones.
TEST_F(Draw, BrushValuesAreFreshForEveryDab) {
    ASSERT_NE(draw, nullptr);
    Random::seed(3);
    std::set<int> opacities;
    std::set<float> rotations, scales;
    for (int i = 0; i < 200; ++i) {
        Sprite* dab = draw->getSpriteWithProperties();
        ASSERT_NE(dab, nullptr);
        ASSERT_GE(dab->getOpacity(), 1);
        ASSERT_LE(dab->getOpacity(), 15);
        ASSERT_GE(dab->getRotation(), 0);
        ASSERT_LT(dab->getRotation(), 360);
        ASSERT_GE(dab->getScale(), 0.2f);
        ASSERT_LT(dab->getScale(), 0.8f);
        EXPECT_EQ(dab->getColor(), Color3B::RED);
        opacities.insert(dab->getOpacity());
        rotations.insert(dab->getRotation());
        scales.insert(dab->getScale());
    }
    EXPECT_GE(opacities.size(), 12u);
    EXPECT_GE(rotations.size(), 190u);
    EXPECT_GE(scales.size(), 190u);

    draw->drawMode = false;
    Sprite* eraser = draw->getSpriteWithProperties();
    EXPECT_FLOAT_EQ(eraser->getScale(), 1.5f);
    // This blend adds nothing of the eraser's own colour and keeps (1 - its alpha) of what is on
    // the canvas.
    EXPECT_EQ(eraser->getBlendFunc(), (BlendFunc{blend::ZERO, blend::ONE_MINUS_SRC_ALPHA}));
}

TEST_F(Draw, ALandingStampsThreeDabsAndMovesLayOneDabPerPointBackwards) {
    ASSERT_TRUE(draw && draw->canvas);
    EXPECT_EQ(draw->canvas->getPixelsWide(), 256);
    // Fixed values make the three dabs countable: 1 - (1 - 40/255)^3 of the brush's centre.
    draw->brushOpacityRandom = false;
    // With randomness off, the minimum acts as the fixed value. One dab of 40/255 leaves 0.843 of
    // the canvas clear, three leave 0.599, so the centre ends at an alpha of about 102. The
    // tolerance of 4 below takes in rounding.
    draw->brushOpacityMin = 40;
    draw->brushScaleDrawRandom = false;
    draw->brushScaleDrawMin = 1;
    book.h().touchDown(1, Vec2(100, 100));
    EXPECT_NEAR(alpha(Vec2(100, 100)), 255 * (1 - std::pow(1 - 40.0 / 255, 3)), 4);
    EXPECT_EQ(alpha(Vec2(200, 200)), 0);

    // 5.5 points: five dabs from the current point back, at 0, 1/5.5, ... 4/5.5 of the way.
    book.h().touchMove(1, Vec2(105.5f, 100));
    // The dabs are one point apart, so x runs 105.5, 104.5, 103.5, 102.5, 101.5. No dab falls on
    // the start at 100, which the landing has painted already, and the leftover half point gets
    // none.
    ASSERT_EQ(draw->strokeDabs.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(draw->strokeDabs[static_cast<std::size_t>(i)]->getPositionX(),
                    105.5f - static_cast<float>(i), 1e-4);
        EXPECT_FLOAT_EQ(draw->strokeDabs[static_cast<std::size_t>(i)]->getPositionY(), 100);
    }
    EXPECT_TRUE(draw->moving);
    // Exactly one point draws nothing.
    draw->moving = false;
    // The finger goes from 105.5 to 106.5. moving was cleared by hand, so it would turn true again
    // if this move drew, and strokeDabs still holds the five of the last stroke that did.
    const int before = alpha(Vec2(106.5f, 100));
    book.h().touchMove(1, Vec2(106.5f, 100));
    EXPECT_FALSE(draw->moving);
    EXPECT_EQ(draw->strokeDabs.size(), 5u);
    EXPECT_EQ(alpha(Vec2(106.5f, 100)), before);
    book.h().touchUp(1, Vec2(106.5f, 100));
    // Touches outside "rect" paint nothing.
    book.h().touchDown(2, Vec2(10, 10));
    book.h().touchMove(2, Vec2(20, 12));
    book.h().touchUp(2, Vec2(20, 12));
    // (15, 11) is the middle of the way from (10, 10) to (20, 12).
    EXPECT_EQ(alpha(Vec2(15, 11)), 0);
}

TEST_F(Draw, EraseModeRubsPaintOut) {
    ASSERT_TRUE(draw && draw->canvas);
    draw->brushOpacityRandom = false;
    draw->brushOpacityMin = 255;
    // Sixteen strokes, 5 points apart in y, build a solid band over both heights checked later,
    // 100 and 155.
    for (float y = 90; y <= 165; y += 5)
        book.h().drag(Vec2(60, y), Vec2(180, y), 6);
    ASSERT_GT(alpha(Vec2(120, 100)), 200);
    draw->drawMode = false;
    // At the brush's centre a dab of 15 keeps 240/255 of the paint, so some 43 overlapping dabs
    // take 255 below 20. Three passes over the same line supply them.
    draw->brushOpacityMin = 15;
    for (int pass = 0; pass < 3; ++pass)
        book.h().drag(Vec2(60, 100), Vec2(180, 100), 6);
    EXPECT_LT(alpha(Vec2(120, 100)), 20);
    // The erasing dabs are 96 points wide, so from y 100 they reach up to 148 and leave 155 alone.
    EXPECT_GT(alpha(Vec2(120, 155)), 200); // beyond the erasing dabs (1.5 x 64 points wide)
}

// Both fingers move in a single event, so the component must keep a separate stroke for each
// touch. The second round repeats this with a particle file set, which gives each finger a system
// of its own.
TEST_F(Draw, TwoFingersPaintTwoStrokesInOneEventWithOrWithoutParticles) {
    for (bool particles : {false, true}) {
        SCOPED_TRACE(particles);
        if (particles) useParticles();
        const float y1 = particles ? 60 : 80, y2 = particles ? 180 : 160;
        touches(&GLView::handleTouchesBegin, {1, 2}, {Vec2(50, y1), Vec2(50, y2)});
        touches(&GLView::handleTouchesMove, {1, 2}, {Vec2(150, y1), Vec2(150, y2)});
        EXPECT_GT(alpha(Vec2(100, y1)), 0);
        EXPECT_GT(alpha(Vec2(100, y2)), 0);
        if (particles) {
            ASSERT_EQ(draw->touchParticles.size(), 2u);
            std::set<float> ys;
            for (auto& [touch, system] : draw->touchParticles) {
                EXPECT_EQ(system->getParent(), draw);
                EXPECT_EQ(system->getPositionType(), ParticleSystem::PositionType::FREE);
                // The move covers 100 points from 50 to 150, so its dabs run back from 150 one
                // point at a time: the last is 99 back, at 51. The system sits there, not under
                // the finger.
                EXPECT_NEAR(system->getPositionX(), 51, 1e-3); // the last dab
                ys.insert(system->getPositionY());
            }
            EXPECT_EQ(ys, (std::set<float>{y1, y2}));
        } else {
            EXPECT_TRUE(draw->touchParticles.empty());
        }
        // Both fingers lift before the next round, which reuses ids 1 and 2 for new touches.
        touches(&GLView::handleTouchesEnd, {1, 2}, {Vec2(150, y1), Vec2(150, y2)});
    }
}

// A system is made at the landing but waits far off screen until a move gives it a place. Leaving
// "rect" stops it and coming back starts the same system again, so the pointer taken here stays
// good through that.
TEST_F(Draw, EachFingersParticlesStopOutsideTheRectRestartAndOutliveTheLift) {
    ASSERT_NE(draw, nullptr);
    useParticles();
    book.h().touchDown(1, Vec2(100, 100));
    ASSERT_EQ(draw->touchParticles.size(), 1u);
    ParticleSystem* system = draw->touchParticles.begin()->second;
    EXPECT_EQ(system->getPosition(), Vec2(-10000, -10000));
    book.h().touchMove(1, Vec2(110, 100));
    EXPECT_TRUE(system->isActive());
    book.h().touchMove(1, Vec2(240, 100)); // out of "rect" (28 .. 228)
    EXPECT_FALSE(system->isActive());
    book.h().touchMove(1, Vec2(200, 100));
    EXPECT_TRUE(system->isActive());

    // A second finger stays down; the first lifts: its system stays 2 s.
    book.h().touchDown(2, Vec2(60, 60));
    ParticleSystem* second = nullptr;
    // Finds the other finger's system by exclusion, so the order of the map does not matter.
    for (auto& [touch, s] : draw->touchParticles)
        if (s != system) second = s;
    ASSERT_NE(second, nullptr);
    book.h().touchUp(1, Vec2(200, 100));
    EXPECT_EQ(draw->touchParticles.size(), 1u);
    EXPECT_FALSE(system->isActive());
    // Sixty frames are one second, half of the lifted system's stay, so it must still hang in the
    // component although it has left the map.
    book.h().step(60);
    EXPECT_EQ(system->getParent(), draw);
    // The menu's hiding takes away only the systems of fingers still down.
    draw->removeAllParticles();
    // The lifted system was no longer in the map, so removeAllParticles() passes it by and it
    // stays until its time is up.
    EXPECT_TRUE(draw->touchParticles.empty());
    EXPECT_EQ(system->getParent(), draw);
    // With the 60 frames before, this makes 125, just past the 120 of the two seconds.
    book.h().step(65);
    int left = 0;
    for (Node* child : draw->getChildren())
        left += dynamic_cast<ParticleSystem*>(child) ? 1 : 0;
    EXPECT_EQ(left, 0);
    // This finger's system is gone already, so its lift finds no entry in the map.
    book.h().touchUp(2, Vec2(60, 60));
}

TEST_F(Draw, AComponentOffTheOriginPaintsUnderTheFinger) {
    ASSERT_NE(draw, nullptr);
    draw->removeChildByName("rect");
    draw->setPosition(40, 30);
    draw->brushOpacityRandom = false;
    draw->brushOpacityMin = 255;
    book.h().touchDown(1, Vec2(100, 100));
    book.h().touchUp(1, Vec2(100, 100));
    // The component sits at (40, 30), so the finger at (100, 100) is (60, 70) in its own space.
    // The screen pixel below is read at the finger's place after a drawn frame, which checks that
    // the canvas is shown shifted by the same amount.
    EXPECT_GT(alpha(Vec2(60, 70)), 200);
    book.h().step(1);
    const Color4B c = book.gl().pixelAt(Vec2(100, 100));
    EXPECT_GT(c.r, 200);
    EXPECT_LT(c.g, 40);
}

TEST_F(Draw, ThePaintingSoundSwellsWhileStrokesAreDrawnAndFadesAfter) {
    ASSERT_NE(draw, nullptr);
    // The volume changes in the component's per-frame update, so that update has to be running
    // before the strokes begin.
    draw->scheduleUpdate();
    draw->setPaintFX("fx_tarvel_p23_rascar");
    ASSERT_NE(draw->paintChannel, nullptr);
    // Starting at -1 shows that the 0 below was really written by getVolume().
    float volume = -1;
    draw->paintChannel->getVolume(&volume);
    EXPECT_EQ(volume, 0);
    book.h().touchDown(1, Vec2(60, 100));
    // One move and one frame by turns: each frame follows a stroke, so the volume climbs in all
    // 20. At 1.5 a second and 60 frames a second that comes to 0.5.
    for (int i = 1; i <= 20; ++i) {
        book.h().touchMove(1, Vec2(60.0f + 5 * static_cast<float>(i), 100));
        book.h().step(1);
    }
    EXPECT_NEAR(draw->paintVolume, 20 * 1.5f / 60, 0.03f);
    book.h().touchUp(1, Vec2(160, 100));
    // One second without strokes has to bring 0.5 back down to exactly 0.
    book.h().step(60);
    EXPECT_EQ(draw->paintVolume, 0);
    draw->paintChannel->getVolume(&volume);
    EXPECT_EQ(volume, 0);
}

} // namespace

namespace {

// A painting component with particles, added to the page on screen as a scene file would hold it.
ORVDraw* paintOn(stage::Node* page) {
    ORVDraw* draw = ORVDraw::create();
    // Set before a finger can land, as the landing makes the system from this file.
    draw->particleFile = "Particles/draw_trail.plist";
    page->addChild(draw);
    return draw;
}

// Compares addresses and does not look into system, so it may be asked about a system that has
// been destroyed.
bool hasSystem(const ORVDraw* draw, const ParticleSystem* system) {
    for (Node* child : draw->getChildren())
        if (child == system) return true;
    return false;
}

TEST(DrawInTheBook, TheMenusHidingTakesOnlyTheSystemsOfFingersStillDown) {
    orvtest::BookHarness book;
    ASSERT_TRUE(book.waitForPage());
    orvtest::installComponentFixtures(book.harness());
    ORVDraw* draw = paintOn(book.page());
    book.harness().touchDown(1, Vec2(700, 1200));
    // begin() is the first finger's system as long as no second finger is down, so it is read
    // before the next touch.
    ParticleSystem* lifted = draw->touchParticles.begin()->second;
    book.harness().touchDown(2, Vec2(900, 1200));
    book.harness().touchUp(1, Vec2(700, 1200));
    ASSERT_EQ(draw->touchParticles.size(), 1u);
    ParticleSystem* held = draw->touchParticles.begin()->second;

    ASSERT_TRUE(orvtest::openMenu(book));
    // Opening and closing must together take less than the two seconds a lifted system stays, or
    // the check for it below would fail.
    ASSERT_TRUE(orvtest::closeMenu(book));
    EXPECT_FALSE(hasSystem(draw, held));
    EXPECT_TRUE(hasSystem(draw, lifted));
    book.harness().stepSeconds(2.5);
    EXPECT_FALSE(hasSystem(draw, lifted));
    book.harness().touchUp(2, Vec2(900, 1200));
}

TEST(DrawInTheBook, TheNextPagesPaintingKeepsItsListenerWhenThePreviousLeaves) {
    orvtest::BookHarness book;
    ASSERT_TRUE(book.waitForPage());
    orvtest::installComponentFixtures(book.harness());
    paintOn(book.page());
    // One step after the turn begins, page() is the new page while the old one is still there, so
    // two painting components exist at once.
    book.manager()->turnForwardPage();
    book.step(1);
    // The next page has entered; the one it replaces leaves when the turn ends.
    ORVDraw* next = paintOn(book.page());
    // Waiting ends the turn and takes the first component out. If its leaving also removed the
    // second one's listener, the menu below would not clear the held finger's system.
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "cover 2");
    book.harness().touchDown(3, Vec2(800, 1100));
    ASSERT_EQ(next->touchParticles.size(), 1u);
    ParticleSystem* held = next->touchParticles.begin()->second;
    ASSERT_TRUE(orvtest::openMenu(book));
    ASSERT_TRUE(orvtest::closeMenu(book));
    EXPECT_FALSE(hasSystem(next, held));
    EXPECT_TRUE(next->touchParticles.empty());
    book.harness().touchUp(3, Vec2(800, 1100));
}

} // namespace
