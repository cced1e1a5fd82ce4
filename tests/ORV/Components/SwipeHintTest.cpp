// The cover's swipe hint: its sweeps, its own page turn, and what a reader's turn or a refused
// turn does to it.

#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVTextPage.h"
#include "Utils/ORVFinger.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using namespace stage;

namespace {

// Launches the book up to its cover and lets simulated time run to watch the swipe hint there. The
// constructor steps frames until finger() finds a running hint, so the times in the tests count
// from its entry. A sweep takes about 6.5 s, and the end of the third is where the hint turns the
// page itself. The tests compare the book's position and sweepCount on either side of that moment.
// The last test uses a bare scene without a book.
class SwipeHint : public ::testing::Test {
protected:
    SwipeHint() {
        // As the cover page registers it.
        SceneLoader::registerReader("ORVFingerReader", &ORVFingerReader::getInstance);
        orvtest::BookOptions options;
        options.open = false;
        book = std::make_unique<orvtest::BookHarness>(options);
        book->launch();
        // Up to the frame the cover (and the hint with it) entered.
        for (int i = 0; i < 60 * 30 && !finger(); ++i)
            book->step(1);
    }
    // Gives null until there is a page, it has the child, and the child is running. A hint that is
    // loaded but has not entered does not count, since its timing has not begun.
    ORVFinger* finger() const {
        ORVTextPage* page = book->page();
        auto* f = page ? page->getChildByName<ORVFinger>("finger") : nullptr;
        return f && f->isRunning() ? f : nullptr;
    }
    // Adding 0.5 rounds to the nearest frame; plain truncation could lose one when a product such
    // as 4.9 * 60 falls just under 294.
    void stepSeconds(double s) { book->step(static_cast<int>(s * 60 + 0.5)); }

    std::unique_ptr<orvtest::BookHarness> book;
};

TEST_F(SwipeHint, SweepsAndTurnsThePageByItself19AndAHalfSecondsAfterEntering) {
    ORVFinger* hint = finger();
    ASSERT_NE(hint, nullptr);
    ASSERT_EQ(book->position(), "cover 1");
    Node* hand = hint->hand;
    ASSERT_NE(hand, nullptr);
    // Kept because the sweep is measured from here: 900 points to the left, then back to this very
    // position.
    const Vec2 start = hand->getPosition();
    // The scene file's look until the first fade-in.
    stepSeconds(4.9);
    EXPECT_EQ(hand->getOpacity(), 0);
    EXPECT_FLOAT_EQ(hand->getScale(), 1.2f);
    stepSeconds(0.6);
    EXPECT_GT(hand->getOpacity(), 200);
    EXPECT_NEAR(hand->getScale(), 1.0f, 0.02f);
    stepSeconds(0.5);
    EXPECT_NEAR(hand->getPositionX(), start.x - 900, 1);
    // Each sweep ends where it started, faded out at 1.2.
    stepSeconds(0.55);
    EXPECT_EQ(hint->sweepCount, 1);
    EXPECT_EQ(hand->getPosition(), start);
    EXPECT_EQ(hand->getOpacity(), 0);
    EXPECT_FLOAT_EQ(hand->getScale(), 1.2f);

    // The steps so far add up to 4.9 + 0.6 + 0.5 + 0.55 = 6.55 s, so this stops at 19.4 s, just
    // short of the third sweep's end. The next 0.15 s crosses it.
    stepSeconds(19.4 - 6.55);
    EXPECT_EQ(book->position(), "cover 1");
    EXPECT_EQ(hint->sweepCount, 2);
    stepSeconds(0.15);
    EXPECT_EQ(book->position(), "cover 2");
    ASSERT_TRUE(book->waitForPage());
    // Long enough for three more sweeps, so a second turn by the hint would show here.
    stepSeconds(25);
    EXPECT_EQ(book->position(), "cover 2");
}

TEST_F(SwipeHint, AReadersTurnBeforeBringsNoExtraTurn) {
    ASSERT_NE(finger(), nullptr);
    stepSeconds(3);
    ASSERT_TRUE(book->waitForPage());
    book->swipeLeft();
    ASSERT_TRUE(book->waitForPage());
    EXPECT_EQ(book->position(), "cover 2");
    // Runs well past 19.5 s after entry, when the hint would have turned the page had the reader
    // not done so.
    stepSeconds(25);
    EXPECT_EQ(book->position(), "cover 2");
}

TEST_F(SwipeHint, ARefusedTurnIsNeverTriedAgain) {
    ORVFinger* hint = finger();
    ASSERT_NE(hint, nullptr);
    // Turning is forbidden at 19 s and allowed again at 20 s, so the ban covers the one moment at
    // 19.5 s when the hint tries.
    stepSeconds(19);
    book->manager()->setCanTurnPage(false);
    stepSeconds(1);
    EXPECT_EQ(hint->sweepCount, 3);
    book->manager()->setCanTurnPage(true);
    // This brings the time to 41 s. Three further sweeps end by then, at about 26, 32.5 and 39 s,
    // and none of them may turn the page.
    stepSeconds(21);
    EXPECT_EQ(book->position(), "cover 1");
    // The hand keeps sweeping.
    EXPECT_EQ(hint->sweepCount, 6);
    EXPECT_EQ(hint->hand->getNumberOfRunningActions(), 1u);
}

TEST(SwipeHintAlone, WithoutAHandNothingRuns) {
    stage::testing::Harness h;
    Scene* scene = Scene::create();
    h.runScene(scene);
    ORVFinger* finger = ORVFinger::create();
    scene->addChild(finger);
    // Seven seconds would hold a whole sweep, so the count of zero means that none was started.
    h.step(60 * 7);
    EXPECT_EQ(finger->hand, nullptr);
    EXPECT_EQ(finger->sweepCount, 0);
    EXPECT_EQ(h.logs().count("no hand"), 1u);
}

} // namespace
