// The gesture prefab on a fixture page under the real page manager: a lone view dragged and
// turned, its sound, a pair, and what a view leaves behind when it goes.

#include "BookHarness.h"
#include "Gestures/TGestureRotation.h"
#include "Gestures/TSimpleGestureRecognizer.h"
#include "Gestures/prefab_gestures.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVPageControls.h"
#include "fmod/Fmod.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Scheduler.h"
#include "stage/loader/SceneLoader.h"
#include "stage/nodes/Scene.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using namespace stage;
using orvtest::BookHarness;

namespace {

// Drives the gesture views of a fixture scene with injected touches, under a real page manager.
// SetUp loads the scene, runs it, and picks out a lone view and the first picture of a pair. It
// also adds a listener that counts the touches the views let through. Tests send touches through
// the harness and step frames between them, then look at the view's position, angle and sound and
// at whether swiping is allowed.
class GesturePrefab : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the load, as the scene file's custom nodes are created through the
        // reader registered under this name.
        SceneLoader::registerReader("prefab_gesturesReader", &prefab_gesturesReader::getInstance);
        Scene* scene = book.manager()->loadSceneNamed(stage::testing::Harness::sourceDir() +
                                                      "/tests/ORV/Gestures/fixtures/gestures.csb");
        ASSERT_NE(scene, nullptr);
        book.harness().runScene(scene);
        Node* page = book.manager()->currentPageNode;
        lone = page->getChildByName<prefab_gestures>("lone");
        first = page->getChildByName("pair")->getChildByName<prefab_gestures>("imagen1");
        ASSERT_NE(lone, nullptr);
        ASSERT_NE(first, nullptr);
        behind = EventListenerTouchOneByOne::create();
        // Counts the touch and declines it by returning false, so the listener takes no part in
        // what follows.
        behind->onTouchBegan = [this](Touch*, Event*) {
            ++heardBehind;
            return false;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(behind, 1);
    }
    // The listener's callback holds this fixture's pointer, so it must be gone before the fixture
    // is.
    void TearDown() override { Director::getInstance()->getEventDispatcher()->removeEventListener(behind); }

    bool canSwipe() { return book.manager()->pageControls->canSwipe; }
    float volume() const {
        // Starts at a value that no test expects, so a volume that was not filled in cannot pass
        // as silent or full.
        float v = -1;
        lone->soundChannel->getVolume(&v);
        return v;
    }
    // Moves finger `id` from `from` by `by` in `frames` move events, one a frame.
    Vec2 slide(int id, const Vec2& from, const Vec2& by, int frames) {
        // Each position is worked out from the starting point, so rounding does not add up and the
        // last move lands on from + by.
        for (int i = 1; i <= frames; ++i) {
            book.harness().touchMove(id, from + by * (static_cast<float>(i) / frames));
            book.step(1);
        }
        // The end point is handed back for the next slide or for lifting the finger there.
        return from + by;
    }

    BookHarness book;
    prefab_gestures* lone = nullptr;
    prefab_gestures* first = nullptr;
    EventListenerTouchOneByOne* behind = nullptr;
    int heardBehind = 0;
};

} // namespace

TEST_F(GesturePrefab, ALoneViewFollowsTheFingerWithinTheScreenAndLocksSwipingWhileHeld) {
    EXPECT_FALSE(lone->paired);
    book.harness().touchDown(1, Vec2(300, 1000));
    EXPECT_FALSE(canSwipe());
    Vec2 at = slide(1, Vec2(300, 1000), Vec2(200, -100), 10);
    EXPECT_NEAR(lone->getPosition().x, 500, 0.01f);
    EXPECT_NEAR(lone->getPosition().y, 900, 0.01f);
    // Towards the left edge: once x would reach 0 it moves only up.
    at = slide(1, at, Vec2(-600, 60), 30);
    // The finger goes 20 points left a frame, so x falls from 500 to 20 in 24 moves and the next
    // would bring it to 0. Only x is held from then on: y still rises 2 a move, past 930.
    EXPECT_GT(lone->getPosition().x, 0);
    EXPECT_LT(lone->getPosition().x, 30);
    EXPECT_GT(lone->getPosition().y, 930);
    book.harness().touchUp(1, at);
    EXPECT_TRUE(canSwipe());
    EXPECT_EQ(lone->touchCount, 0);

    // Past the top: it stays below it.
    const Vec2 start = lone->getPosition();
    book.harness().touchDown(1, start);
    at = slide(1, start, Vec2(100, 1200), 40);
    EXPECT_LT(lone->getPosition().y, Director::getInstance()->getVisibleSize().height);
    // The same holds at the top: with y stopped by the screen's height, x goes on following the
    // finger.
    EXPECT_GT(lone->getPosition().x, start.x + 50);
    book.harness().touchUp(1, at);
}

TEST_F(GesturePrefab, ItsSoundIsHeardOnlyWhileItIsDragged) {
    ASSERT_NE(lone->soundChannel, nullptr);
    // The channel exists before the first touch, at volume 0; dragging raises the volume.
    EXPECT_EQ(volume(), 0.0f);
    book.harness().touchDown(1, Vec2(300, 1000));
    const Vec2 at = slide(1, Vec2(300, 1000), Vec2(100, 0), 5);
    EXPECT_EQ(volume(), 1.0f);
    book.harness().stepSeconds(0.05);
    EXPECT_EQ(volume(), 1.0f);
    // The finger is still down here. The sound stops because the finger has not moved for about a
    // tenth of a second, not because it was lifted; 0.05 s of rest was still too short.
    book.harness().stepSeconds(0.06);
    EXPECT_EQ(volume(), 0.0f);
    book.harness().touchUp(1, at);
}

TEST_F(GesturePrefab, TwoFingersTurnItAndANewGestureGoesOnFromItsAngleWithoutJumps) {
    const Vec2 centre = lone->getPosition();
    auto turn = [&](float degrees) {
        book.harness().touchDown(1, centre + Vec2(-50, 0));
        book.harness().touchDown(2, centre + Vec2(50, 0));
        // A move on the spot: a turn is only reported once both fingers have moved, and the loop
        // below moves just the second.
        book.harness().touchMove(1, centre + Vec2(-50, 0));
        // The second finger a quarter of the way round, clockwise, in small steps.
        const float radians = degrees / 57.29578f;
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            const float a = radians * i / steps;
            // The y axis points up, so the minus sign makes a positive angle run clockwise, the
            // way the view's rotation counts. A turn of 40 degrees is made in ten steps of 4.
            book.harness().touchMove(2, centre + Vec2(50 * std::cos(a), -50 * std::sin(a)) * 1.0f);
            book.step(1);
        }
        book.harness().touchUp(2, centre);
        book.harness().touchUp(1, centre + Vec2(-50, 0));
    };
    const Vec2 before = lone->getPosition();
    turn(40);
    EXPECT_NEAR(lone->getRotation(), 40, 1);
    EXPECT_EQ(lone->getPosition(), before) << "two fingers turn, they do not drag";
    // The new gesture measures from zero again, so the view has to add it to the angle it had: 40
    // + 30 = 70.
    turn(30);
    EXPECT_NEAR(lone->getRotation(), 70, 1);
    EXPECT_TRUE(canSwipe());

    // A gesture whose angle jumps past 50 degrees against the view's: no jump.
    const float now = lone->getRotation();
    RefPtr<TGestureRotation> jump(new TGestureRotation());
    // Gives up the reference that came with new, which leaves the RefPtr as the only owner.
    jump->release();
    jump->setID(prefab_gestures::seenRotationGestureID);
    jump->setRotation(90);
    lone->onGestureRotation(jump.get());
    EXPECT_NEAR(lone->getRotation(), now, 0.01f);
    // The refused 90 still became the new reference, so 95 turns the view by 95 - 90 = 5 degrees
    // and not by the whole difference.
    jump->setRotation(95);
    lone->onGestureRotation(jump.get());
    EXPECT_NEAR(lone->getRotation(), now + 5, 0.01f);
}

TEST_F(GesturePrefab, InAPairATouchInsideOnePictureReachesNoListenerBehindIt) {
    EXPECT_EQ(heardBehind, 0);
    // Proves first that the counting listener works; otherwise a count that stays put below would
    // say nothing.
    book.harness().touchDown(1, Vec2(100, 100)); // outside every picture
    book.harness().touchUp(1, Vec2(100, 100));
    EXPECT_EQ(heardBehind, 1);
    book.harness().touchDown(1, Vec2(900, 600));
    EXPECT_TRUE(first->paired);
    EXPECT_EQ(first->firstImageTouchCount, 1);
    EXPECT_FALSE(canSwipe());
    // Still 1 from the touch outside: the picture kept this one to itself.
    EXPECT_EQ(heardBehind, 1);
    const Vec2 at = slide(1, Vec2(900, 600), Vec2(0, 100), 5);
    EXPECT_NEAR(first->getPosition().y, 700, 0.01f);
    book.harness().touchUp(1, at);
    EXPECT_TRUE(canSwipe());
}

TEST_F(GesturePrefab, AViewDestroyedWhileATouchIsDownLeavesNoTimerBehind) {
    book.harness().touchDown(1, Vec2(300, 1000));
    // Half the second a long press needs, so its timer is still waiting when the view is removed.
    book.harness().stepSeconds(0.5);
    // A bare pointer that keeps nothing alive. After the removal it serves only as the key for
    // asking the scheduler, and must not be dereferenced.
    const Ref* recognizer = lone->recognizer;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const auto longPress = static_cast<SEL_SCHEDULE>(&TSimpleGestureRecognizer::onLongPressActivate);
    EXPECT_TRUE(scheduler->isScheduled(longPress, recognizer));
    lone->removeFromParent();
    book.step(1);
    EXPECT_FALSE(scheduler->isScheduled(longPress, recognizer));
    // Goes past the moment the long press would have fired; a timer left behind would call into an
    // object that is gone.
    book.harness().stepSeconds(1.0);
    book.harness().touchUp(1, Vec2(300, 1000));
    book.step(1);
}
