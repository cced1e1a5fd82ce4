/*
 * Builds a node tree from a fixture scene, gives the root a size of 200 by 100 and runs one layout
 * pass, then compares the resulting positions and sizes.
 */
#include "LoaderFixture.h"

#include "stage/loader/LayoutComponent.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Node.h"

using namespace stage;

class LayoutPass : public LoaderFixture {};

TEST_F(LayoutPass, AppliesPercentPositionsSizesMarginsAndStretchParentsFirst) {
    Node* root = SceneLoader::createNode("layout.csb");
    ASSERT_NE(root, nullptr);
    // The page manager sizes the root to the visible size, then runs the pass.
    root->setContentSize(Size(200, 100));
    LayoutComponent::applyLayout(root);
    Node* centred = root->getChildByName("centred");
    EXPECT_EQ(centred->getPosition(), Vec2(100, 25));
    Node* band = root->getChildByName("band");
    EXPECT_EQ(band->getContentSize(), Size(180, 20));
    EXPECT_EQ(band->getPosition(), Vec2(5, 70));
    Node* half = band->getChildByName("half");
    // Half of the 180 the band has after its own layout, so the parent must be laid out before the
    // child.
    EXPECT_EQ(half->getContentSize(), Size(90, 20));
    EXPECT_EQ(half->getPosition(), Vec2(90, 0));
    EXPECT_EQ(LayoutComponent::getLayout(root), nullptr);
}
