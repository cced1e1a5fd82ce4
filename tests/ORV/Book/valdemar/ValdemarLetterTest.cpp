// Valdemar p6, the letter that opens and closes, and p7, the old man who coughs in his lit
// parallax room.

#include "ValdemarStory.h"

#include "Book/valdemar/valdemar_p6.h"
#include "Book/valdemar/valdemar_p7.h"
#include "Lighting/ORVCracklingLight.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "stage/nodes/ParallaxNode.h"
#include "stage/nodes/Sprite.h"

#include <gtest/gtest.h>

using orvtest::Valdemar;
using stage::Vec2;

// Runs the whole life of the letter on both devices: placement, a tap that misses, opening under
// two quick taps, then closing. Sounds are counted between touch down and lift, scales after the
// movement has had time to end.
TEST(ValdemarP6, TapsOnTheLetterOpenAndCloseItOneClipAtATime) {
    // The literals are copied into a std::string, so the comparisons with "ipad" below compare
    // text and not pointers.
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Valdemar book(device);
        // The page has number 6 in the iPad's book and 9 in the phone's, so number and device must
        // change together.
        auto* page = book.show<valdemar_p6>(device == "ipad" ? 6 : 9);
        ASSERT_NE(page, nullptr);
        stage::Node* mail = book.node("background/mail");
        stage::Node* flap = book.node("background/mail/flap");
        ASSERT_NE(mail, nullptr);
        ASSERT_NE(flap, nullptr);
        ASSERT_EQ(page->dialogs.size(), 1u);
        EXPECT_EQ(page->dialogs[0]->getParent(), book.node("background/mail/dialogPlaceHolder"));
        ASSERT_NE(page->text, nullptr);
        stage::Node* placeholder = book.node("background/textPlaceHolder");
        EXPECT_EQ(page->text->getParent(), placeholder);
        if (device == "iphone") {
            EXPECT_EQ(page->text->getAnchorPoint(), Vec2::ZERO);
            EXPECT_EQ(page->text->getPosition(), Vec2::ZERO);
        }
        // On the screen, wherever the placeholder puts it.
        const stage::Rect text = page->text->getBoundingBox();
        // The bounding box is in the coordinates of the text's parent, checked above to be the
        // placeholder, so the placeholder has to convert both corners. One point of tolerance
        // absorbs rounding.
        const Vec2 lo = placeholder->convertToWorldSpace(text.origin);
        const Vec2 hi = placeholder->convertToWorldSpace(Vec2(text.getMaxX(), text.getMaxY()));
        EXPECT_GE(lo.x, -1);
        EXPECT_GE(lo.y, -1);
        EXPECT_LE(hi.x, book.visible().width + 1);
        EXPECT_LE(hi.y, book.visible().height + 1);

        const Vec2 rect = Valdemar::centreOf(book.node("background/rect"));
        // A whole second passes after the miss, so an opening started by mistake would show in the
        // scale.
        book.tap(Vec2(5, 5)); // outside "rect"
        book.seconds(1);
        EXPECT_FLOAT_EQ(mail->getScaleX(), 1);
        EXPECT_TRUE(page->isClosed);
        // Two quick taps open it once.
        book.down(rect);
        // Counted while the finger is still down: the sound starts with the touch, not with the
        // lift.
        EXPECT_EQ(Valdemar::playing(page->fxOpen), 1);
        book.up(rect);
        // No time passes between the two taps, so this one lands during the opening. It must
        // neither start the sound again nor turn the movement round, hence the check on the
        // closing sound.
        book.tap(rect);
        EXPECT_EQ(Valdemar::playing(page->fxOpen), 1);
        EXPECT_EQ(Valdemar::playing(page->fxClose), 0);
        book.seconds(0.8);
        EXPECT_FLOAT_EQ(mail->getScaleX(), 1.1f) << "open";
        // A vertical scale of -1 mirrors the flap, which shows it folded over.
        EXPECT_FLOAT_EQ(flap->getScaleY(), -1);
        EXPECT_FALSE(page->isClosed);
        // Armed again once the opening has ended; without this the next touch at the same point
        // could not close the letter.
        EXPECT_TRUE(page->canAnimate);
        book.down(rect);
        EXPECT_EQ(Valdemar::playing(page->fxClose), 1);
        book.up(rect);
        book.seconds(0.8);
        EXPECT_FLOAT_EQ(mail->getScaleX(), 1) << "closed again";
        EXPECT_FLOAT_EQ(flap->getScaleY(), 1);
        EXPECT_TRUE(page->isClosed);
    }
}

TEST(ValdemarP7, ATapOnTheOldManMakesHimCoughOnceAtATime) {
    Valdemar book;
    auto* page = book.show<valdemar_p7>(7);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->oldMan, nullptr);
    ASSERT_NE(page->timeline, nullptr);
    stage::Node* sprite = page->oldMan->getChildByName("sprite");
    ASSERT_NE(sprite, nullptr);
    // The scale is read before the touch, so that the cough can be told by any difference from it.
    const float rest = sprite->getScaleX();
    book.down(Valdemar::centreOf(sprite));
    // The flag drops within the touch itself, before a frame runs, which is what shuts out a
    // second tap.
    EXPECT_FALSE(page->canAnimate);
    EXPECT_EQ(Valdemar::playing(page->fxCough), 1);
    book.up(Valdemar::centreOf(sprite));
    book.seconds(0.3);
    EXPECT_NE(sprite->getScaleX(), rest) << "coughing";
    book.tap(Valdemar::centreOf(sprite));
    EXPECT_EQ(Valdemar::playing(page->fxCough), 1) << "no second cough while he coughs";
    // 50 frames at 1.2 times their speed: 0.69 s.
    book.seconds(0.3);
    // The two waits of 0.3 s make 0.6 s, short of the cough's 0.69 s. The next 0.15 s brings them
    // to 0.75 s, past its end.
    EXPECT_FALSE(page->canAnimate);
    book.seconds(0.15);
    EXPECT_TRUE(page->canAnimate);
    // A started cough would clear the flag at once, so finding it still set shows that the miss
    // did nothing.
    book.tap(Valdemar::centreOf(sprite) + Vec2(0, 400)); // beside him
    EXPECT_TRUE(page->canAnimate);
}

TEST(ValdemarP7, TheRoomFollowsTheFingerWithinItsBoundsUnderAFlickeringLight) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        Valdemar book(device);
        auto* page = book.show<valdemar_p7>(device == "ipad" ? 7 : 11);
        ASSERT_NE(page, nullptr);
        auto* container = book.node<ORVParallax2>("parallaxContainer");
        ASSERT_NE(container, nullptr);
        ASSERT_NE(container->parallaxNode, nullptr);
        EXPECT_EQ(container->maxRight, 40);
        EXPECT_EQ(container->maxLeft, -40);
        EXPECT_EQ(container->maxTop, 40);
        // The lower bound alone differs between the devices, so the last check of this test has to
        // choose it again.
        EXPECT_EQ(container->maxBottom, device == "ipad" ? -80 : -50);
        ASSERT_NE(page->room, nullptr);
        // The room hangs under the node that the drag moves, while the text stays under its own
        // placeholder.
        EXPECT_EQ(page->room->getParent(), container->parallaxNode);
        ASSERT_NE(page->text, nullptr);
        EXPECT_EQ(page->text->getParent()->getName(), "textPlaceHolder");

        ASSERT_NE(page->light, nullptr);
        EXPECT_TRUE(page->light->isCrackling());
        EXPECT_EQ(page->light->getDepth(), 400);
        // The extremes start the wrong way round, so the first sample between 0 and 1 replaces
        // both.
        float lowest = 1, highest = 0;
        // 120 frames are 2 s, at least 16 of the longest allowed periods of 0.12 s, enough to meet
        // bright and dark moments.
        for (int frame = 0; frame < 120; ++frame) {
            book.frames();
            lowest = std::min(lowest, page->light->getBrightness());
            highest = std::max(highest, page->light->getBrightness());
            const ORVCracklingLight* flicker = page->light->getCracklingLight();
            EXPECT_GE(flicker->getPeriod(), 0.07f);
            EXPECT_LE(flicker->getPeriod(), 0.12f);
        }
        EXPECT_GE(lowest, 0.2f);
        EXPECT_LE(highest, 0.3f);
        // A steady 0.25 would pass both limits above; the spread between the extremes is what
        // proves the flicker.
        EXPECT_GT(highest - lowest, 0.02f) << "it flickers";

        // A drag shifts the layers (by their ratios) but never beyond the bounds.
        const Vec2 before = container->parallaxNode->getPosition();
        book.run.h.drag(Vec2(300, 600), Vec2(500, 600), 10);
        const Vec2 moved = container->parallaxNode->getPosition();
        EXPECT_NE(moved, before);
        EXPECT_GT(moved.x, -40);
        EXPECT_LT(moved.x, 40);
        // 800 points down is ten times the iPad's bound of 80, so the clamp must act. Resting
        // exactly on the bound is allowed.
        book.run.h.drag(Vec2(300, 900), Vec2(300, 100), 10);
        EXPECT_GE(container->parallaxNode->getPositionY(), device == "ipad" ? -80 : -50);
    }
}
