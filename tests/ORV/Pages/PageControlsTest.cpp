/*
 * Checks how swipes and the arrow buttons turn the book: how long and how quick a swipe must be,
 * what still works with swiping off, and what an abandoned press does. Each test opens a
 * BookHarness, sends touches through its harness and compares the position text, which is "cover
 * 1" at the start. waitForPage lets a started turn finish before the test goes on.
 */
#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVPageControls.h"
#include "Pages/ORViPhoneNotFound.h"
#include "stage/core/Director.h"
#include "stage/ui/Button.h"

#include <gtest/gtest.h>

using namespace stage;
using orvtest::BookHarness;
using orvtest::BookOptions;

namespace {
// A swipe along y = 1500 (clear of the buttons) from x0 to x1 in `frames` frames.
void swipe(BookHarness& book, float x0, float x1, int frames) {
    book.harness().drag(Vec2(x0, 1500), Vec2(x1, 1500), frames);
}
} // namespace

TEST(PageControls, SwipeThresholdsAndTheTimeLimit) {
    struct Case {
        std::string device;
        float share; // of the visible width, leftwards
        int frames;  // the move's length in frames at 60 fps
        bool turns;
    };
    const Case cases[] = {
        {"ipad", 0.41f, 6, true},   {"iphone", 0.50f, 6, false}, // exactly half (320 of 640) is not enough
        {"ipad", 0.39f, 6, false},  {"iphone", 0.45f, 6, false}, // a phone wants more than half
        {"iphone", 0.51f, 6, true}, {"ipad", 0.8f, 30, false},   // 500 ms or longer: no turn
        {"ipad", 0.8f, 27, true},   {"ipad", 0.0f, 6, false},    // no movement
    };
    for (const Case& c : cases) {
        BookHarness book(BookOptions{.device = c.device});
        const float w = book.visibleWidth();
        const float y = c.device == "ipad" ? 1500.0f : 850.0f;
        // The start lies near the right edge to leave room for the move: on the phone 0.51 of 640
        // is 326.4, which leads from x 600 to 273.6.
        const float x0 = c.device == "ipad" ? 1500.0f : 600.0f;
        // At 60 fps 27 frames last 450 ms and still turn the page, while 30 last 500 ms and do
        // not.
        book.harness().drag(Vec2(x0, y), Vec2(x0 - w * c.share, y), c.frames);
        book.step(2);
        EXPECT_EQ(book.position() != "cover 1", c.turns) << c.device << " " << c.share << " in " << c.frames;
    }
}

TEST(PageControls, ARightwardSwipeTurnsBack) {
    BookHarness book;
    // Page 2 has a page before it in the same chapter, so turning back ends on "alone 1".
    book.manager()->turnToPage(2, 2, 0);
    ASSERT_TRUE(book.waitForPage());
    swipe(book, 100, 1300, 6);
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "alone 1");
}

TEST(PageControls, WithSwipingOffTheButtonsStillWork) {
    BookHarness book;
    ORVManager* m = book.manager();
    m->setCanSwipe(false);
    swipe(book, 1400, 100, 6);
    book.step(2);
    EXPECT_EQ(book.position(), "cover 1");
    Button* forward = m->pageControls->rightButton;
    ASSERT_NE(forward, nullptr);
    const Vec2 centre = forward->convertToWorldSpace(
        Vec2(forward->getContentSize().width / 2, forward->getContentSize().height / 2));
    book.harness().tap(centre);
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "cover 2");
}

TEST(PageControls, AnArrowReleasedOutsideHidesAgainAndTurnsNothing) {
    BookHarness book;
    ORVManager* m = book.manager();
    Button* forward = m->pageControls->rightButton;
    const Vec2 centre = forward->convertToWorldSpace(
        Vec2(forward->getContentSize().width / 2, forward->getContentSize().height / 2));
    book.harness().touchDown(1, centre);
    book.step(1);
    EXPECT_EQ(forward->getOpacity(), 255);
    // The finger leaves the button before it lifts, so the release falls outside and must not
    // count as a press.
    book.harness().touchMove(1, Vec2(700, 1000));
    book.harness().touchUp(1, Vec2(700, 1000));
    book.step(2);
    EXPECT_EQ(forward->getOpacity(), 0);
    EXPECT_EQ(book.position(), "cover 1");
}

TEST(PageControls, ThePhonesNotFoundPageClaimsTouchesAndTheControlsStillTurn) {
    BookHarness book(BookOptions{.device = "iphone"});
    ORVManager* m = book.manager();
    // Loading a scene by its file does not move the reader, so the swipe below goes from "cover 1"
    // to "cover 2".
    m->loadSceneNamed("ORV/escenas/iphone/cover/cover_p99_iphone.csb");
    Scene* scene = m->getCurrentScene();
    ASSERT_NE(dynamic_cast<ORViPhoneNotFound*>(m->currentPageNode), nullptr);
    Director::getInstance()->replaceScene(scene);
    ASSERT_TRUE(book.waitForPage());
    book.harness().drag(Vec2(600, 850), Vec2(40, 850), 6);
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "cover 2");
}
