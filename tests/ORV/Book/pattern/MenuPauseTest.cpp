// The menu over a story page freezes what the page is doing; closing it goes on from there, and
// the view ends where it would have and is armed again.

#include "../../Menu/MenuFixture.h"
#include "Book/dorado/View_dorado_P5_crow.h"
#include "Book/dorado/dorado_p4.h"
#include "Utils/ORVParallax2.h"
#include "stage/nodes/ParallaxNode.h"

#include <gtest/gtest.h>

using namespace orvtest;
using stage::Vec2;

TEST(StoryMenuPause, TheMenuFreezesTheRavensFlightAndItLandsAfterwards) {
    BookHarness book;
    ASSERT_TRUE(moveTo(book, "dorado", 5));
    auto* parallax = dynamic_cast<ORVParallax2*>(book.manager()->currentPageNode->getChildByName("parallaxContainer"));
    ASSERT_NE(parallax, nullptr);
    auto* crow = dynamic_cast<View_dorado_P5_crow*>(parallax->parallaxNode->getChildByName("crow"));
    ASSERT_NE(crow, nullptr);
    book.harness().stepSeconds(1.5);
    const stage::Rect box = crow->spine->getBoundingBox();
    book.harness().tap(crow->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY())));
    ASSERT_FALSE(crow->canAnimate);
    book.harness().stepSeconds(1.2); // in the air
    ASSERT_TRUE(openMenu(book));
    const Vec2 frozen = crow->spine->getPosition();
    book.harness().stepSeconds(3);
    EXPECT_EQ(crow->spine->getPosition(), frozen) << "the flight waits while the menu is open";
    EXPECT_FALSE(crow->canAnimate);
    ASSERT_TRUE(closeMenu(book));
    // The page runs again from the closing on; the rest of the 3.9 s flight follows.
    book.harness().stepSeconds(3.9);
    EXPECT_TRUE(crow->canAnimate) << "landed, armed again";
    EXPECT_EQ(crow->spine->getPosition(), crow->leftPosition);
}

TEST(StoryMenuPause, TheMenuFreezesTheShadowsSlideAndThePageStillEndsAtItsBase) {
    BookHarness book;
    ASSERT_TRUE(moveTo(book, "dorado", 4));
    auto* page = dynamic_cast<dorado_p4*>(book.manager()->currentPageNode);
    ASSERT_NE(page, nullptr);
    stage::Node* background = page->getChildByName("background");
    const float excess = background->getBoundingBox().size.height - stage::Director::getInstance()->getVisibleSize().height;
    book.harness().tap(Vec2(50, 50));
    book.harness().stepSeconds(1);
    ASSERT_TRUE(openMenu(book));
    const float frozen = background->getPositionY();
    EXPECT_GT(frozen, 0);
    EXPECT_LT(frozen, excess);
    book.harness().stepSeconds(3);
    EXPECT_EQ(background->getPositionY(), frozen) << "the slide waits while the menu is open";
    ASSERT_TRUE(closeMenu(book));
    book.harness().stepSeconds(4);
    EXPECT_NEAR(background->getPositionY(), excess, 0.5f);
    EXPECT_EQ(page->getPosition(), Vec2(0, 0)) << "back at its base after the shake";
}
