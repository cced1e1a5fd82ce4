// The menu's thumbnail strip over the running demo book.

#include "MenuFixture.h"
#include "stage/io/UserDefault.h"
#include "stage/nodes/DrawNode.h"
#include "stage/render/Image.h"
#include "stage/transitions/TransitionScene.h"

#include <cmath>

using namespace stage;
using namespace orvtest;

namespace {
// Reads the strip's scroll offset, which falls as the strip moves towards later pages. It needs an
// open menu, because the scroll view is gone once the menu has closed.
float stripX() {
    return menu()->thumbnailsScrollView->getInnerContainerPosition().x;
}

// The step from one thumbnail to the next. With page n centred, the strip stands at half its width
// minus (n - 1) of these steps.
float pitch() {
    return menu()->thumbnailWidth + menu()->thumbnailSpacing;
}

// Whether the page's thumbnail carries the highlight (the frame sprite or the drawn frame).
bool highlighted(int page) {
    // A page without a thumbnail counts as not highlighted, so a false result alone does not prove
    // that the thumbnail exists.
    Button* button = thumbnail(page);
    if (!button) return false;
    for (Node* child : button->getChildren())
        if (child == menu()->selectedThumbnailBackgroundSprite.get() || dynamic_cast<DrawNode*>(child))
            return true;
    return false;
}

// A picture file of one colour.
std::string picture(int w, int h) {
    // Four bytes a pixel, all 200, so the alpha is 200 as well.
    std::vector<uint8_t> pixels(static_cast<std::size_t>(w * h * 4), 200);
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("orv-big-thumbnail-" + std::to_string(getpid()) + ".png"))
            .string();
    Image::savePNG(path, pixels.data(), w, h, false);
    // The stream lives inside the lambda, so the file is closed again before it is removed.
    const std::string bytes = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    std::filesystem::remove(path);
    return bytes;
}
} // namespace

TEST(ORVMenuStrip, OpeningCentresAndHighlightsTheCurrentPageOfItsChapter) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        BookHarness book(BookOptions{.device = device});
        ASSERT_TRUE(moveTo(book, "alone", 5));
        // Tapped directly instead of through openMenu, so the checks see the strip while the panel
        // is still on its way.
        book.harness().tap(centreOf(book.manager()->pageControls->menuButton));
        // After the first frame of the opening.
        ORVScrollView* strip = menu()->thumbnailsScrollView.get();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getChildrenCount(), 5u) << "exactly the chapter's pages";
        // Four steps lie between page 1 and page 5. On the tablet that is 768 - 4 * 231.76 =
        // -159.04.
        EXPECT_FLOAT_EQ(stripX(), strip->getContentSize().width / 2 - 4 * pitch());
        EXPECT_TRUE(highlighted(5));
        EXPECT_FALSE(highlighted(4));
        // The highlight is exactly as tall as the strip.
        EXPECT_NEAR(thumbnail(5)->getContentSize().height * thumbnail(5)->getScaleY() +
                        2 * 8 * menu()->thumbnailsScale,
                    strip->getContentSize().height, device == "ipad" ? 0.5f : 0.01f);
    }
}

TEST(ORVMenuStrip, ATapCentresAThumbnailInOneToTwoSecondsAndASecondTapGoesThere) {
    // On the tablet thumbnails lie 231.76 apart; the strip is 1536 wide.
    struct Case {
        int openOn;
        float tapOffset; // from thumbnail 2's centre
        float seconds;
    };
    // The times match 2 s times the touch's distance from the nearer end of the strip, divided by
    // 768, and never less than 1 s. At x 536.24 that gives 1.3965; at x 909.76 the distance is
    // 626.24, giving 1.6308; at x 73 the result of 0.19 is raised to 1.
    const Case cases[] = {
        {5, 0, 1.0f},      // far left (x 73): the shortest time
        {3, 0, 1.3965f},   // x 536: left of the middle
        {3, 100, 1.6569f}, // x 636
        {1, -90, 1.6308f}  // x 910, right of the middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openOn);
        BookHarness book;
        ASSERT_TRUE(moveTo(book, "alone", c.openOn));
        ASSERT_TRUE(openMenu(book));
        // The x values and times in the table hold for this spacing alone.
        ASSERT_NEAR(pitch(), 231.76f, 0.01f);
        book.harness().tap(centreOf(thumbnail(2)) + Vec2(c.tapOffset, 0));
        EXPECT_NEAR(menu()->autoscrollDisplacementTime, c.seconds, 0.002f);
        // The choice is stored at the tap, before the strip has arrived and while the book still
        // shows the old page.
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("currentPage"), 2);
        EXPECT_TRUE(highlighted(2));
        // Page 2 centred: one step from the first page's place, 536.24.
        const float target = 768 - pitch();
        book.harness().stepSeconds(c.seconds / 2);
        EXPECT_GT(std::abs(stripX() - target), 0.01f) << "still on its way";
        // The extra 0.05 s allows for the time being cut into whole frames.
        book.harness().stepSeconds(c.seconds / 2 + 0.05);
        EXPECT_NEAR(stripX(), target, 0.01f);
        // One case is enough for the second tap. Opened on page 5, it also makes the jump to page
        // 2 a backward one.
        if (c.openOn != 5) continue;
        tapNode(book, thumbnail(2));
        ASSERT_TRUE(stepUntil(
            book, [] { return Director::getInstance()->getRunningScene()->isTransition(); }, 1));
        auto* turn = dynamic_cast<TransitionPageTurn*>(Director::getInstance()->getRunningScene());
        ASSERT_NE(turn, nullptr);
        EXPECT_TRUE(turn->isBackwards());
        ASSERT_TRUE(book.waitForPage());
        EXPECT_EQ(book.position(), "alone 2");
    }
}

TEST(ORVMenuStrip, AFingerThatMovesPastTheOffsetScrollsTheStripInsteadOfChoosing) {
    // 0.04375 inch at 160 dpi on the unscaled tablet frame is 7 points.
    struct Case {
        float move;
        bool chooses;
    };
    for (const Case c : {Case{4.8f /* 0.03 in */, true}, Case{8.0f /* 0.05 in */, false}}) {
        SCOPED_TRACE(c.move);
        BookHarness book;
        ASSERT_TRUE(moveTo(book, "alone", 1));
        ASSERT_TRUE(openMenu(book));
        const float before = stripX();
        const Vec2 at = centreOf(thumbnail(3));
        book.harness().touchDown(1, at);
        book.step(1);
        // Both moves are leftwards, towards later pages, so the strip has room to follow.
        book.harness().touchMove(1, at - Vec2(c.move, 0));
        book.step(1);
        // Once past the offset the strip moves by the whole 8 points, not just by the part beyond
        // 7.
        EXPECT_EQ(stripX(), c.chooses ? before : before - c.move) << "the strip follows the finger";
        EXPECT_EQ(thumbnail(3)->isHighlighted(), c.chooses);
        // Lifted where it last moved to, so the release itself adds no movement.
        book.harness().touchUp(1, at - Vec2(c.move, 0));
        book.step(1);
        EXPECT_EQ(menu()->selectedPage, c.chooses ? 3 : 1);
    }
}

TEST(ORVMenuStrip, AChapterChangeShowsTheNewChapterFromItsFirstPage) {
    BookHarness book;
    ASSERT_TRUE(moveTo(book, "alone", 4));
    ASSERT_TRUE(openMenu(book));
    tapNode(book, menu()->chapterRightButton);
    ORVScrollView* strip = menu()->thumbnailsScrollView.get();
    EXPECT_EQ(strip->getChildrenCount(), 5u);
    EXPECT_EQ(thumbnail(1)->getNormalFile(), "Menu/Miniaturas/mini_dorado_p1_ipad.jpg");
    // Page 1 centred is half of the 1536 wide strip, with no steps taken off.
    EXPECT_FLOAT_EQ(stripX(), 768);
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(4));
}

TEST(ORVMenuStrip, AMissingPictureShowsTheDefaultAndTheFirstScaleStays) {
    // The phone, with cover p2's thumbnail gone and alone p1's twice as large.
    BookCopy copy({{"Menu/Miniaturas/mini_cover_p2_iphone.jpg", ""},
                   {"Menu/Miniaturas/mini_alone_p1_iphone.jpg", picture(240, 426)}});
    BookHarness book(BookOptions{.device = "iphone", .resourceRoot = copy.path()});
    ASSERT_TRUE(openMenu(book));
    EXPECT_EQ(thumbnail(1)->getNormalFile(), "Menu/Miniaturas/mini_cover_p1_iphone.jpg");
    EXPECT_EQ(thumbnail(2)->getNormalFile(), "Menu/Miniaturas/mini_default_iphone.jpg");
    EXPECT_EQ(thumbnail(2)->getContentSize(), Size(120, 213));
    const float scale = menu()->thumbnailsScale;
    // The 16 is the highlight's margin of 8 on two sides, giving a scale of about 0.873.
    EXPECT_FLOAT_EQ(scale, 200.0f / (213 + 16));
    tapNode(book, menu()->chapterRightButton);
    EXPECT_EQ(thumbnail(1)->getContentSize(), Size(240, 426));
    // The scale set by the first chapter shown is kept. Worked out afresh for a picture 426 high
    // it would be 200 / 442, about 0.452.
    EXPECT_FLOAT_EQ(thumbnail(1)->getScaleX(), scale);
    EXPECT_FLOAT_EQ(menu()->thumbnailsScale, scale);
}
