// The star field on the fixture star skeleton.

#include "ComponentBook.h"
#include "Utils/stars_view.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/base/Random.h"

#include <gtest/gtest.h>

using namespace stage;

namespace {

// Checks where stars_view puts its stars and which values it draws for them. The fixture gives the
// view a child area but leaves it out of the scene, because the view only knows its area after
// entering; each test decides when that happens. From then on each initStars call adds one
// skeleton as a child of the view, with values from the ranges passed in.
class Stars : public ::testing::Test {
protected:
    Stars() {
        view = stars_view::create();
        area = Node::create();
        area->setPosition(100, 50);
        area->setContentSize(Size(200, 100));
        area->setAnchorPoint(Vec2(0.5f, 0.5f));
        area->setScale(3); // neither the anchor nor the scale applies
        view->addChild(area);
    }
    // The area is a child of the view as well, so the cast picks out the skeletons and leaves it
    // aside.
    std::vector<skeleton::SkeletonAnimation*> stars() const {
        std::vector<skeleton::SkeletonAnimation*> out;
        for (Node* c : view->getChildren())
            if (auto* s = dynamic_cast<skeleton::SkeletonAnimation*>(c)) out.push_back(s);
        return out;
    }
    orvtest::ComponentBook book;
    stars_view* view = nullptr;
    Node* area = nullptr;
};

TEST_F(Stars, EachStarTakesItsValuesFromTheRanges) {
    book.scene->addChild(view);
    EXPECT_EQ(view->starArea, area);
    // Each range has equal ends, which leaves nothing to chance: scale 0.5, time scale 2 and
    // opacity 100 can be checked exactly.
    view->initStars(0.5f, 0.5f, 2, 2, 100, 100);
    ASSERT_EQ(stars().size(), 1u);
    skeleton::SkeletonAnimation* star = stars()[0];
    EXPECT_FLOAT_EQ(star->getScale(), 0.5f);
    EXPECT_EQ(star->getOpacity(), 100);
    ASSERT_NE(star->getCurrent(0), nullptr);
    EXPECT_FLOAT_EQ(star->getCurrent(0)->getTimeScale(), 2);
    EXPECT_TRUE(star->getCurrent(0)->getLoop());
    EXPECT_LT(star->getCurrent(0)->getTrackTime(), 1.0f);

    // The exact maximum checked below depends on the draws, so the seed is fixed.
    Random::seed(15);
    int highest = 0, lowest = 255;
    for (int i = 0; i < 300; ++i)
        view->initStars(0.5f, 1.5f, 0.5f, 1.5f, 0, 255);
    for (skeleton::SkeletonAnimation* s : stars()) {
        const Vec2 p = s->getPosition();
        // The area's position is used as its lower left corner: x runs from 100 to 100 + 200 and y
        // from 50 to 50 + 100, with the upper ends left out.
        EXPECT_GE(p.x, 100);
        EXPECT_LT(p.x, 300);
        EXPECT_GE(p.y, 50);
        EXPECT_LT(p.y, 150);
        highest = std::max(highest, static_cast<int>(s->getOpacity()));
        lowest = std::min(lowest, static_cast<int>(s->getOpacity()));
    }
    // From a range of 0 to 255 the 300 draws reach 254 but not 255, as the upper end is not drawn.
    EXPECT_EQ(highest, 254);
    EXPECT_LE(lowest, 5);
}

TEST_F(Stars, AnEmptyAreaPutsEveryStarAtItsPosition) {
    // With no width or height there is no room for an offset, and the differing scale, speed and
    // opacity ranges must not move a star either.
    area->setContentSize(Size(0, 0));
    book.scene->addChild(view);
    for (int i = 0; i < 5; ++i)
        view->initStars(1, 2, 1, 2, 50, 200);
    for (skeleton::SkeletonAnimation* s : stars())
        EXPECT_EQ(s->getPosition(), Vec2(100, 50));
}

TEST_F(Stars, BeforeEnteringNothingIsAdded) {
    book.h().logs().clear();
    view->initStars(1, 1, 1, 1, 255, 255);
    // The second call shows that the message is logged once and not for each refused star.
    view->initStars(1, 1, 1, 1, 255, 255);
    EXPECT_TRUE(stars().empty());
    EXPECT_EQ(book.h().logs().count("no stars"), 1u);
}

} // namespace
