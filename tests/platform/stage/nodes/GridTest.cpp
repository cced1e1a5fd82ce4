/*
 * Runs grid actions on a NodeGrid that holds a checker pattern, and judges them by comparing whole
 * frames and by reading the height of single grid vertices. Pixels and vertices reflect the last
 * stepped frame, so each change to an action is followed by a step before anything is read.
 */
#include "DrawScene.h"

#include "stage/actions/ActionGrid.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/NodeGrid.h"
#include "stage/render/Grid3D.h"

using namespace stage;
using namespace stage::test;

using GridTest = DrawScene;

namespace {
// A checker of 16-pixel squares, so that moved vertices change pixels.
DrawNode* checker() {
    DrawNode* d = DrawNode::create();
    // 8 x 8 squares of 16 fill the 128x128 frame. Squares with an even sum, such as (0, 0) and (1,
    // 1), are white; the others keep the background.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0)
                d->drawSolidRect(Vec2(x * 16.0f, y * 16.0f), Vec2(x * 16.0f + 16, y * 16.0f + 16),
                                 Color4F(1, 1, 1, 1));
    return d;
}
} // namespace

TEST_F(GridTest, WavesDeformTheContentAndStopGridDrawsItFlatAgain) {
    NodeGrid* grid = NodeGrid::create();
    grid->addChild(checker());
    scene->addChild(grid);
    harness.step(1);
    // The undeformed frame, kept as the reference for the end of the test.
    const std::vector<uint8_t> flat = harness.readPixels();

    Waves3D* waves = Waves3D::create(10, Size(10, 10), 10, 40);
    grid->runAction(waves);
    harness.step(10);
    ASSERT_NE(grid->getGrid(), nullptr);
    EXPECT_TRUE(grid->getGrid()->isActive());
    EXPECT_NE(harness.readPixels(), flat);
    // Amplitude changes while it runs.
    waves->setAmplitude(0);
    harness.step(1);
    const std::vector<uint8_t> calm = harness.readPixels();
    waves->setAmplitude(40);
    harness.step(1);
    EXPECT_NE(harness.readPixels(), calm);

    // The waves go first; left running, they could deform the grid again after it was stopped.
    grid->stopAllActions();
    grid->runAction(StopGrid::create());
    harness.step(2);
    EXPECT_FALSE(grid->getGrid()->isActive());
    // The match is exact, byte for byte, so no trace of the deformation may remain.
    EXPECT_EQ(harness.readPixels(), flat);
}

TEST_F(GridTest, LensCentreCanBeReadAndMoved) {
    NodeGrid* grid = NodeGrid::create();
    grid->addChild(checker());
    scene->addChild(grid);
    Lens3D* lens = Lens3D::create(10, Size(10, 10), Vec2(40, 40), 30);
    lens->setLensEffect(1.2f);
    grid->runAction(lens);
    harness.step(2);
    const std::vector<uint8_t> first = harness.readPixels();
    EXPECT_EQ(lens->getPosition(), Vec2(40, 40));
    lens->setPosition(Vec2(90, 90));
    harness.step(2);
    EXPECT_NE(harness.readPixels(), first);
    // The lens bulges the vertex nearest its centre towards the eye.
    EXPECT_GT(grid->getGrid()->getVertex(Vec2(7, 7)).z, 0.0f);
    // Ten cells over 128 units put vertices 12.8 apart. Vertex (7, 7) is at about (89.6, 89.6),
    // right beside the moved centre, while (0, 0) lies some 127 units away, far outside the radius
    // of 30, and must stay flat.
    EXPECT_EQ(grid->getGrid()->getVertex(Vec2(0, 0)).z, 0.0f);
}

TEST_F(GridTest, GridActionsKeepDeformingUnderRepeatForever) {
    for (bool lens : {false, true}) {
        SCOPED_TRACE(lens ? "lens" : "waves");
        NodeGrid* grid = NodeGrid::create();
        grid->addChild(checker());
        scene->addChild(grid);
        // The cast gives both branches one common type, which the conditional needs.
        ActionInterval* effect =
            lens ? static_cast<ActionInterval*>(Lens3D::create(0.1f, Size(10, 10), Vec2(40, 40), 30))
                 : Waves3D::create(0.1f, Size(10, 10), 2, 40);
        grid->runAction(RepeatForever::create(effect));
        harness.step(2);
        // Vertex (3, 3) is at about (38.4, 38.4), close to the lens centre, so the same vertex
        // serves for both effects.
        const float first = grid->getGrid()->getVertex(Vec2(3, 3)).z;
        EXPECT_NE(first, 0.0f);
        // Several rounds later the grid is still deformed.
        harness.step(21);
        EXPECT_NE(grid->getGrid()->getVertex(Vec2(3, 3)).z, 0.0f);
        // Takes this grid out so that the next round starts with an empty scene.
        grid->removeFromParent();
    }
}
