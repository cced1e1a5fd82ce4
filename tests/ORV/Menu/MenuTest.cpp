// The menu's opening and closing over the running demo book, through its own buttons.

#include "Managers/ORVAudioManager.h"
#include "Menu/ORVScrollView.h"
#include "MenuFixture.h"
#include "Pages/ORVPage.h"
#include "Pages/ORVVideoIntro.h"
#include "Utils/ORVClippingNode.h"
#include "Utils/ORVMask.h"
#include "stage/actions/ActionInterval.h"
#include "stage/io/UserDefault.h"
#include "stage/loader/SceneLoader.h"
#include "stage/media/AudioMixer.h"
#include "stage/media/SimpleAudio.h"
#include "stage/media/VideoPlayer.h"
#include "stage/physics/PhysicsWorld.h"
#include "stage/transitions/TransitionScene.h"

using namespace stage;
using namespace orvtest;

namespace {
// During a page turn this is the transition itself, which is how the tests notice that a turn has
// begun.
Scene* running() {
    return Director::getInstance()->getRunningScene();
}

// An unset key reads as true, so a false result means that false was really stored.
bool playingFX() {
    return UserDefault::getInstance()->getBoolForKey("playingFX", true);
}

// Counts the voices in the SimpleAudio group. Other sounds may share that group, so compare with
// an earlier count instead of expecting a fixed number.
std::size_t turnSoundsPlaying() {
    return AudioMixer::shared().voicesIn(SimpleAudio::getInstance()->group()).size();
}

// Copies the three positions when it is built, so it has to be made before the press on the menu
// button sends the buttons away.
struct ButtonPlaces {
    explicit ButtonPlaces(ORVPageControls* controls)
        : menu(controls->menuButton->getPosition()), left(controls->leftButton->getPosition()),
          right(controls->rightButton->getPosition()) {}
    Vec2 menu, left, right;
};
} // namespace

// Follows one opening and closing frame by frame. The order of the steps matters: each check
// relies on the time already spent by the steps and taps before it.
TEST(ORVMenu, OpeningFreezesThePageAndClosingWithoutAChoiceResumesIt) {
    for (const std::string device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        BookHarness book(BookOptions{.device = device});
        ORVManager* m = book.manager();
        ORVAudioManager* audio = m->audioManager;
        book.harness().stepSeconds(1.2); // the page's music fade-in is over
        ASSERT_FLOAT_EQ(audio->getMusicVolume(), 1.0f);
        Node* page = m->currentPageNode;
        ORVPageControls* controls = m->pageControls;
        const ButtonPlaces before(controls);
        // A page action: it must stand still while the menu is open.
        Node* actor = Node::create();
        page->addChild(actor);
        // 60 points a second for 100 s: fast enough to show within a few frames and long enough to
        // outlast the test.
        actor->runAction(MoveBy::create(100, Vec2(6000, 0)));
        int hideEnded = 0;
        menu()->setOnHideMenuAnimationEndedEventListener([&hideEnded] { ++hideEnded; });

        book.harness().tap(centreOf(controls->menuButton));
        book.step(29); // 0.5 s since the press ended
        // Each button leaves by 110 points in its own direction: the menu button down, the side
        // buttons outwards with a quarter turn.
        EXPECT_FLOAT_EQ(controls->menuButton->getPositionY(), before.menu.y - 110);
        EXPECT_FLOAT_EQ(controls->leftButton->getPositionX(), before.left.x - 110);
        EXPECT_FLOAT_EQ(controls->rightButton->getPositionX(), before.right.x + 110);
        EXPECT_FLOAT_EQ(controls->leftButton->getRotation(), 90);
        EXPECT_FLOAT_EQ(controls->rightButton->getRotation(), 90);
        EXPECT_FALSE(playingFX());
        EXPECT_TRUE(page->isPaused());
        // Pausing has to reach the page's descendants, not just the page node.
        EXPECT_TRUE(actor->isPaused());

        book.step(9);
        EXPECT_NEAR(audio->getMusicVolume(), 0.1f, 0.001f) << "ducked within 0.65 s";
        // The close control acts only once the panel is up, 1.2 s after the press.
        book.step(27);
        book.harness().tap(centreOf(menu()->closeMenuButton));
        EXPECT_FALSE(menu()->canHideMenu);
        // While the panel moves both flags are false, so the menu can be neither opened nor
        // closed.
        EXPECT_FALSE(menu()->canShowMenu);
        ASSERT_TRUE(stepUntil(
            book, [] { return menu()->canHideMenu; }, 0.2));
        EXPECT_EQ(menu()->pageHolder->getPosition(), Vec2::ZERO);

        const Vec2 frozen = actor->getPosition();
        // Two ways to turn are tried, the reader's gesture and a direct call to the manager, since
        // either could get past a block on the other.
        book.swipeLeft();
        m->turnForwardPage();
        book.step(30);
        EXPECT_EQ(actor->getPosition(), frozen) << "a page action does not advance";
        EXPECT_EQ(m->currentPageNode, page) << "neither a swipe nor the manager turns";
        EXPECT_EQ(book.position(), "cover 1");
        EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.1f);

        // Closing without a choice.
        book.logs().clear();
        book.harness().tap(centreOf(menu()->closeMenuButton));
        // The strip is released when the panel has gone down. Sound, music and page are back at
        // that moment, while the buttons still need a little longer.
        ASSERT_TRUE(stepUntil(
            book, [] { return !menu()->thumbnailsScrollView; }, 0.8));
        EXPECT_EQ(menu()->pageHolder->getPosition(), menu()->pageHolderPosition);
        EXPECT_TRUE(playingFX());
        EXPECT_NEAR(audio->getMusicVolume(), 1.0f, 0.02f);
        EXPECT_FALSE(page->isPaused());
        // Called directly, because the button that normally leads here is not in place yet.
        menu()->showMenu(); // before the button is back: nothing
        EXPECT_FALSE(menu()->canShowMenu);
        EXPECT_FALSE(menu()->thumbnailsScrollView);
        // The second part of the closing: the menu may open again once the buttons have returned.
        ASSERT_TRUE(stepUntil(
            book, [] { return menu()->canShowMenu; }, 0.6));
        EXPECT_EQ(controls->menuButton->getPosition(), before.menu);
        EXPECT_EQ(controls->leftButton->getPosition(), before.left);
        EXPECT_EQ(controls->rightButton->getPosition(), before.right);
        EXPECT_FLOAT_EQ(controls->leftButton->getRotation(), 0);
        EXPECT_EQ(m->currentPageNode, page) << "nothing was reloaded";
        EXPECT_FALSE(running()->isTransition());
        EXPECT_FALSE(book.logs().contains("\tORVManager:"));
        book.step(10);
        EXPECT_GT(actor->getPositionX(), frozen.x) << "the page goes on";
        // One full closing reports once; the close tap that was ignored earlier must not count.
        EXPECT_EQ(hideEnded, 1);
        EXPECT_EQ(page->getChildByName("blurImage"), nullptr);
        EXPECT_TRUE(m->canTurnPage);
        // The listener refers to a local counter that is destroyed before the book, so it is taken
        // out first.
        menu()->removeOnHideMenuAnimationEndedEventListener();
    }
}

TEST(ORVMenu, PhysicsWorldsAndMaskStencilsFreezeWithThePage) {
    // Registered before the first book is built, so that the scenes loaded below can use this
    // reader.
    stage::SceneLoader::registerReader("ORVMaskReader", &ORVMaskReader::getInstance);
    struct Case {
        std::string chapter;
        int page;
        // True for a page with a physics world and no mask stencil, false for the reverse.
        bool physics;
    };
    for (const Case& c : {Case{"sketchbook", 7, true}, Case{"valdemar", 4, true}, Case{"alone", 4, false}}) {
        SCOPED_TRACE(c.chapter + " " + std::to_string(c.page));
        BookHarness book;
        ASSERT_TRUE(moveTo(book, c.chapter, c.page));
        ORVManager* m = book.manager();
        PhysicsWorld* world = m->getCurrentScene()->getPhysicsWorld();
        Node* stencil = nullptr;
        // Walks the page depth first and keeps the first stencil found; masks without a clipping
        // node are passed over. It is a std::function because the lambda calls itself.
        std::function<void(Node*)> findMask = [&](Node* node) {
            if (auto* mask = dynamic_cast<ORVMask*>(node))
                if (mask->clippingNode && !stencil) stencil = mask->clippingNode->getStencil();
            for (Node* child : node->getChildren())
                findMask(child);
        };
        findMask(m->currentPageNode);
        // Makes sure the page has exactly the one thing its case is about. Without this the checks
        // below would pass on a page with neither, as each lets a missing world or stencil
        // through.
        ASSERT_EQ(world != nullptr, c.physics);
        ASSERT_EQ(stencil != nullptr, !c.physics);

        ASSERT_TRUE(openMenu(book));
        EXPECT_EQ(world ? world->getSpeed() : 0.0f, 0.0f);
        EXPECT_TRUE(!stencil || stencil->isPaused());
        ASSERT_TRUE(closeMenu(book));
        EXPECT_EQ(world ? world->getSpeed() : 1.0f, 1.0f);
        EXPECT_TRUE(!stencil || !stencil->isPaused());
    }
}

TEST(ORVMenu, AJumpTurnsByChapterThenPageWithItsSound) {
    // A thumbnail step taps once: the first tap chooses the page and a second one on the same
    // thumbnail goes there. CLOSE goes to whatever is chosen by then.
    enum Step { RIGHT, LEFT, THUMB1, THUMB2, CLOSE };
    struct Case {
        std::string chapter;
        int page;
        std::vector<Step> steps;
        std::string lands;
        bool backwards;
    };
    // The chapters run cover, alone, dorado. The chapter decides the direction first, so alone 3
    // to dorado 1 is forwards although 1 is less than 3. The page decides within one chapter, so
    // alone 3 to alone 1 is backwards.
    const Case cases[] = {
        {"cover", 1, {THUMB2, THUMB2}, "cover 2", false},       // a later page of the chapter
        {"cover", 2, {THUMB1, THUMB1}, "cover 1", true},        // an earlier one
        {"alone", 3, {RIGHT, CLOSE}, "dorado 1", false},        // a later chapter, whatever the page
        {"dorado", 1, {LEFT, THUMB2, THUMB2}, "alone 2", true}, // an earlier chapter
        {"alone", 3, {RIGHT, LEFT, CLOSE}, "alone 1", true},    // there and back: page 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lands);
        BookHarness book;
        ASSERT_TRUE(moveTo(book, c.chapter, c.page));
        ASSERT_TRUE(openMenu(book));
        // Counted with the menu already open, so sounds that were playing before the jump are not
        // taken for the turn's own.
        const std::size_t sounds = turnSoundsPlaying();
        for (Step s : c.steps) {
            if (s == RIGHT) tapNode(book, menu()->chapterRightButton);
            if (s == LEFT) tapNode(book, menu()->chapterLeftButton);
            if (s == THUMB1 || s == THUMB2) {
                // Centring takes at most 2 s, so after 2.1 s the thumbnail is at rest where the
                // tap is aimed.
                book.harness().stepSeconds(2.1); // the strip has centred what it chose last
                tapNode(book, thumbnail(s == THUMB1 ? 1 : 2));
            }
            if (s == CLOSE) tapNode(book, menu()->closeMenuButton);
        }
        ASSERT_TRUE(stepUntil(
            book, [] { return running()->isTransition(); }, 1));
        auto* turn = dynamic_cast<TransitionPageTurn*>(running());
        ASSERT_NE(turn, nullptr);
        EXPECT_EQ(turn->isBackwards(), c.backwards);
        EXPECT_GT(turnSoundsPlaying(), sounds);
        ASSERT_TRUE(book.waitForPage());
        EXPECT_EQ(book.position(), c.lands);
        // The page arrives before the menu is ready again, so this is waited for separately.
        ASSERT_TRUE(stepUntil(
            book, [] { return menu()->canShowMenu; }, 1));
    }
}

TEST(ORVMenu, TheEmptyStartUpSceneOpensAndClosesIt) {
    const char* broken = "{ not json";
    // Both the first page and the NotFoundPage scene are unreadable, which leaves the book running
    // with no page node at all.
    BookCopy copy(
        {{"ORV/escenas/ipad/cover/cover_p1_ipad.csb", broken}, {"ORV/escenas/NotFoundPage.csb", broken}});
    BookHarness book(BookOptions{.open = false, .resourceRoot = copy.path()});
    book.launch();
    auto* intro = dynamic_cast<ORVVideoIntro*>(running()->getChildren().front());
    ASSERT_NE(intro, nullptr);
    // Reports the video's end by hand, so the book moves on without playing the intro through.
    intro->videoEventCallback(intro->player, VideoPlayer::EventType::COMPLETED);
    book.harness().stepSeconds(1);
    ORVManager* m = book.manager();
    ASSERT_EQ(m->currentPageNode, nullptr);
    ASSERT_EQ(menu()->getScene(), running());
    // With no page there is nothing to freeze, blur or resume, and opening and closing must cope
    // with that.
    ASSERT_TRUE(openMenu(book));
    ASSERT_TRUE(closeMenu(book));
    // A jump from it still works.
    ASSERT_TRUE(openMenu(book));
    // One chapter on from cover is alone, whose scene files were left intact, so this jump can
    // load a real page.
    tapNode(book, menu()->chapterRightButton);
    tapNode(book, menu()->closeMenuButton);
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "alone 1");
}

TEST(ORVMenu, TheHideEndedListenerIsClearedOnlyByWhoeverInstalledIt) {
    BookHarness book;
    int mine = 0;
    // Their addresses serve as the owners' keys. The equal values do not matter, as two separate
    // objects have different addresses.
    const int me = 0, someoneElse = 0;
    struct Case {
        const void* clearedBy; // null: cleared without a key; &case: not cleared
        bool clearFirst;
        bool runs;
    };
    const Case cases[] = {
        {&someoneElse, true, true}, // another owner's removal leaves it
        {&me, true, false},         // its owner's removal clears it
        {nullptr, true, false},     // a removal without a key clears whoever installed it
        {nullptr, false, true},
    };
    for (const Case& c : cases) {
        mine = 0;
        // Installing replaces any listener a former case left behind, so the cases do not add up:
        // the first leaves its own in place and the second still expects 0.
        menu()->setOnHideMenuAnimationEndedEventListener([&mine] { ++mine; }, &me);
        if (c.clearFirst) menu()->removeOnHideMenuAnimationEndedEventListener(c.clearedBy);
        ASSERT_TRUE(openMenu(book));
        ASSERT_TRUE(closeMenu(book));
        EXPECT_EQ(mine, c.runs ? 1 : 0);
    }
    // The last case leaves its listener installed. It refers to a counter that is destroyed before
    // the book, so it is removed here.
    menu()->removeOnHideMenuAnimationEndedEventListener();
}
