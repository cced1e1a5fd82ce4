// The menu where its scene file, the page or the book lacks something: it logs what it misses
// once and goes on without the feature.

#include "../Fixtures/DownloadFixture.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVBannerManager.h"
#include "MenuFixture.h"
#include "Model/ORVBannerModel.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/TextureCache.h"
#include "stage/ui/Text.h"

using namespace stage;
using namespace orvtest;

// Each case removes nodes from the menu's scene file and runs the menu on what is left. The names
// removed and the names logged are listed apart, because a missing highlight alone is not
// reported: the menu can mark the music's state with the words' colours instead.
TEST(ORVMenuFallbacks, MissingNodesAreLoggedOnceAndTheirFeaturesSkipped) {
    struct Case {
        std::set<std::string> without;
        std::vector<std::string> logged;
        bool opens;
    };
    const Case cases[] = {
        {{"scrollViewPlaceHolderLayout", "chapterLeftButton", "chapterRightButton", "bannerImageButton"},
         {"scrollViewPlaceHolderLayout", "chapterLeftButton", "chapterRightButton", "bannerImageButton"},
         true},
        // The music row without its highlight needs both words.
        {{"selectedMenuItemSprite", "musicOnLabel", "musicOffLabel"},
         {"musicOnLabel", "musicOffLabel"},
         true},
        {{"pageHolder"}, {"pageHolder"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged.front());
        BookCopy copy(std::map<std::string, std::string>{
            {"ORV/ui/menu/menu_ipad.csb", menuWithout("ipad", c.without)}});
        BookHarness book(BookOptions{.resourceRoot = copy.path()});
        // Checked before the menu is opened: the missing nodes are reported when the menu is
        // built, not when a feature is first used.
        for (const std::string& name : c.logged)
            EXPECT_EQ(book.logs().count("ORVMenu: no node '" + name + "'"), 1u) << name;
        Node* page = book.manager()->currentPageNode;
        if (!c.opens) {
            // Without its panel the menu cannot open, so showMenu() has to leave everything as it
            // was. After 80 frames another opening is still allowed and the page is not paused; a
            // half-done opening would leave the reader with a frozen page.
            menu()->showMenu();
            book.step(80);
            EXPECT_TRUE(book.logs().contains("ORVMenu: no menu to show"));
            EXPECT_TRUE(menu()->canShowMenu);
            EXPECT_FALSE(page->isPaused());
            continue;
        }
        ASSERT_TRUE(openMenu(book));
        // Both sides are truth values: the strip is absent exactly when its placeholder was taken
        // out, and likewise the banner's sprite below.
        EXPECT_EQ(!menu()->thumbnailsScrollView, c.without.count("scrollViewPlaceHolderLayout") == 1);
        EXPECT_EQ(!menu()->currentBannerSprite, c.without.count("bannerImageButton") == 1);
        // The music plays at the start, so a single tap must mute it, even in the case where both
        // words and the highlight are gone.
        tapNode(book, menu()->musicLabel); // what is there still switches
        EXPECT_TRUE(book.manager()->audioManager->isMusicMuted());
        ASSERT_TRUE(closeMenu(book));
        EXPECT_FALSE(page->isPaused());
        // This counts the messages for all names after a full opening and closing. A repeat, or a
        // report of a node not listed in the case, would make the total too high.
        EXPECT_EQ(book.logs().count("ORVMenu: no node"), c.logged.size()) << "each once";
    }
}

TEST(ORVMenuFallbacks, AMenuSceneThatCannotBeBuiltLeavesAnEmptyOverlay) {
    BookCopy copy(std::map<std::string, std::string>{{"ORV/ui/menu/menu_ipad.csb", "{ not json"}});
    BookHarness book(BookOptions{.resourceRoot = copy.path()});
    EXPECT_EQ(menu()->getParent(), book.manager()->getCurrentScene()) << "moved into the scene all the same";
    EXPECT_EQ(book.manager()->menuNode, nullptr);
    // The menu button belongs to the page controls, not to the broken scene file, so it can still
    // be tapped. The failed opening must not keep page turning locked.
    book.harness().tap(centreOf(book.manager()->pageControls->menuButton));
    EXPECT_TRUE(book.logs().contains("ORVMenu: no menu to show"));
    EXPECT_TRUE(book.manager()->canTurnPage);
}

TEST(ORVMenuFallbacks, ThePageAndTheBookMayLackWhatTheMenuUses) {
    BookHarness book;
    ORVManager* m = book.manager();

    // No page controls (as on the campaign page): the menu keeps the buttons' times without them.
    ORVPageControls* controls = m->pageControls;
    // Only detached for this part and put back below, since openMenu() needs the button. That is
    // why the menu is shown and hidden by direct calls here.
    m->pageControls = nullptr;
    menu()->showMenu();
    ASSERT_TRUE(stepUntil(
        book, [] { return menu()->canHideMenu; }, 1.3));
    menu()->hideMenu();
    ASSERT_TRUE(stepUntil(
        book, [] { return menu()->canShowMenu; }, 1.3));
    m->pageControls = controls;

    // A stored page beyond the chapter: no highlight, no centring on it.
    m->model->setCurrentPage(9);
    // The first chapter has two pages, so page 9 matches no thumbnail. The strip must still be
    // built with both, and the highlight must be a child of neither.
    ASSERT_TRUE(openMenu(book));
    EXPECT_EQ(menu()->thumbnailsScrollView->getChildrenCount(), 2u);
    for (int page = 1; page <= 2; ++page)
        for (Node* child : thumbnail(page)->getChildren())
            EXPECT_NE(child, menu()->selectedThumbnailBackgroundSprite.get()) << page;
    EXPECT_FLOAT_EQ(menu()->thumbnailsScrollView->getInnerContainerPosition().x, 768)
        << "the strip from its start";

    // A chapter picture change from outside the book shows the current chapter only.
    menu()->updateChapterImage(5);
    // The book is still on chapter 1, so the front shows picture 0 and not the one for the 5 that
    // was passed in.
    EXPECT_EQ(menu()->chapterImageFront->getTexture(), menu()->chapterImages[0]->getTexture());

    // A book without languages: the language control does nothing.
    const ValueVector languages = m->model->languages;
    m->model->languages.clear();
    tapNode(book, menu()->languageLabel);
    EXPECT_EQ(menu()->selectedLanguage, "en");
    m->model->languages = languages;
    ASSERT_TRUE(closeMenu(book));
}

TEST(ORVMenuFallbacks, ABannerWhosePictureCannotBeReadShowsTheDefaultAndKeepsItsLink) {
    LoopbackSite site;
    site.server.serve(
        "/banners_inApp/banners.json", 200,
        "{\"version\":3,\"banner_images\":{\"a\":{\"id\":\"a\",\"for_android\":true,\"file_name\":"
        "\"a.jpg\",\"source\":\"" +
            site.server.url("/pics/a.jpg") + "\",\"link\":\"https://store.example/a\"}}}",
        "application/json");
    // The download itself succeeds, with status 200 and a picture's content type; only reading the
    // bytes as a picture fails. The banner therefore stays in the list.
    site.server.serve("/pics/a.jpg", 200, "not a picture", "image/jpeg");
    BookHarness book;
    settle(book.harness());
    ASSERT_TRUE(openMenu(book));
    // At four seconds a banner, nine seconds leave room for two changes, so "a" may come up first,
    // second or third.
    ASSERT_TRUE(stepUntil(
        book, [] { return menu()->currentBanner.key == "a"; }, 9));
    EXPECT_EQ(menu()->currentBanner.getLink(), "https://store.example/a?pid=zandu3_Menu");
    EXPECT_EQ(menu()->currentBannerSprite->getTexture(),
              TextureCache::getInstance()->addImage(ORVBannerModel::DEFAULT_PATH));
    tapNode(book, menu()->bannerImageButton);
    EXPECT_EQ(book.harness().openedURLs().back(), "https://store.example/a?pid=zandu3_Menu");
}
