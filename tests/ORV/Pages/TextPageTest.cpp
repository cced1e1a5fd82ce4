/*
 * Checks how a page places and replaces its text picture and its dialogs, and what entering a page
 * resets in the manager. Most tests take the page the book opens on and call renderText or
 * loadDialogWithIndex on it directly. The page keeps its text and common name from one call to the
 * next, so the order of calls within a test matters.
 */
#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVTextPage.h"
#include "stage/core/Director.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/Texture2D.h"

#include <gtest/gtest.h>

using namespace stage;
using orvtest::BookHarness;
using orvtest::BookOptions;

TEST(TextPage, ThePageTextSpansTheVisibleWidthCentredAndOpaque) {
    BookHarness book;
    ORVTextPage* page = book.page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->text, nullptr);
    EXPECT_TRUE(page->textFound);
    EXPECT_EQ(page->text->getParent(), page);
    const Size visible = Director::getInstance()->getVisibleSize();
    EXPECT_NEAR(page->text->getBoundingBox().size.width, visible.width, 0.5f);
    EXPECT_EQ(page->text->getPosition(), Vec2(visible.width / 2, visible.height / 2));
    EXPECT_EQ(page->text->getOpacity(), 255);
}

TEST(TextPage, AMissingTextShowsTheNotFoundText) {
    BookHarness book;
    ORVTextPage* page = book.page();
    ORVManager* m = book.manager();
    m->model->setLanguage("fr"); // the book has no French texts
    // Without a common name renderText leaves the earlier sprite on the page, so the old text is
    // taken away first.
    page->removeText();
    page->renderText(nullptr, Vec2(10, 20), "", 128);
    ASSERT_NE(page->text, nullptr);
    EXPECT_FALSE(page->textFound);
    // The replacement text takes the opacity and position of the call, just as a found text would.
    EXPECT_EQ(page->text->getOpacity(), 128);
    EXPECT_EQ(page->text->getPosition(), Vec2(10, 20));
}

TEST(TextPage, ACommonTextNameStaysAndReplacesTheOldSprite) {
    BookHarness book;
    ORVTextPage* page = book.page();
    Sprite* own = page->text;
    // Without a common name a second render keeps the old sprite where it was.
    page->renderText(nullptr, Vec2(1, 1), "", 255);
    EXPECT_EQ(own->getParent(), page);
    EXPECT_NE(page->text, own);
    page->renderText(nullptr, Vec2(1, 1), "endvolume", 255);
    EXPECT_EQ(page->commonTextName, "endvolume");
    Sprite* shared = page->text;
    page->renderText(nullptr, Vec2(1, 1), "other", 255); // the first name holds
    EXPECT_EQ(page->commonTextName, "endvolume");
    EXPECT_EQ(shared->getParent(), nullptr);
}

TEST(TextPage, DialogsLoadByIndexAndReplaceTheFirstChild) {
    BookHarness book;
    ORVManager* m = book.manager();
    ORVTextPage* page = book.page();
    // A page whose dialogs the demo book has.
    m->model->setCurrentChapter(2);
    m->model->setCurrentPage(2);
    // A fresh holder has no children, so the counts below cover only the dialogs loaded into it.
    Node* holder = Node::create();
    page->addChild(holder);
    page->loadDialogWithIndex(1, holder, false);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_EQ(holder->getChildren()[0]->getName(), "1");
    EXPECT_EQ(holder->getChildren()[0]->getAnchorPoint(), Vec2(0.5f, 0.5f));
    page->loadDialogWithIndex(2, holder, true);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_EQ(holder->getChildren()[0]->getName(), "2");
    EXPECT_EQ(page->dialogs.size(), 1u);
    page->loadDialogWithIndex(77, holder, true); // missing: nothing changes
    EXPECT_EQ(holder->getChildren()[0]->getName(), "2");
}

TEST(TextPage, EnteringReallowsTurningAndResetsTheTransitions) {
    BookHarness book;
    ORVManager* m = book.manager();
    // Both values are moved away from what the end of the test expects. Otherwise the checks could
    // pass without any reset having happened.
    m->setSlideInTransition(true);
    m->setSlideInTransitionTime(0.5f);
    m->turnForwardPage();
    ASSERT_TRUE(book.waitForPage());
    EXPECT_TRUE(m->canTurnPage);
    EXPECT_FALSE(m->slideInTransition);
    EXPECT_FLOAT_EQ(m->slideInTransitionTime, 1.2f);
    EXPECT_TRUE(m->releaseFXOnStop);
}
