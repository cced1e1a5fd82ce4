// The menu's controls, pressed with real taps on the running demo book.

#include "../Fixtures/DownloadFixture.h"
#include "../support/Outbox.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVBannerManager.h"
#include "MenuFixture.h"
#include "Pages/ORVTextPage.h"
#include "SharedConstants.h"
#include "java/JavaRuntime.h"
#include "stage/io/UserDefault.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/TextureCache.h"
#include "stage/transitions/TransitionScene.h"
#include "stage/ui/Text.h"

#include <set>

using namespace stage;
using namespace orvtest;

namespace {
Scene* running() {
    return Director::getInstance()->getRunningScene();
}

// The -1 default stands for a key that was never written, so a missing value cannot pass for a
// chapter or page, which count from 1.
int stored(const char* key) {
    return UserDefault::getInstance()->getIntegerForKey(key, -1);
}

} // namespace

// Chapters count from 1 and the demo book ends at 7. At both ends the test taps the disabled arrow
// as well as reading its state, because the selection must stay put even when the tap lands on it.
TEST(ORVMenuControls, TheArrowsStopAtTheEndsOfTheBook) {
    BookHarness book;
    ASSERT_TRUE(openMenu(book));
    ORVMenu* m = menu();
    EXPECT_FALSE(m->chapterLeftButton->isEnabled()) << "on the first chapter";
    tapNode(book, m->chapterLeftButton);
    EXPECT_EQ(m->selectedChapter, 1);
    // Six presses take the selection from chapter 1 to chapter 7, the last one.
    for (int i = 0; i < 6; ++i)
        tapNode(book, m->chapterRightButton);
    // The position is the chapter's name and the page, so the book itself has moved to page 1 of
    // the seventh chapter while the menu is still open.
    EXPECT_EQ(book.position(), "sketchbook 1");
    EXPECT_FALSE(m->chapterRightButton->isEnabled()) << "on the last chapter";
    EXPECT_TRUE(m->chapterLeftButton->isEnabled());
    tapNode(book, m->chapterRightButton);
    EXPECT_EQ(m->selectedChapter, 7);
}

TEST(ORVMenuControls, AChapterChangeStoresItsFirstPageRelabelsAndCrossFadesThePicture) {
    BookHarness book;
    // The page comes first, then the chapter: this is page 2 of chapter 1. Starting away from page
    // 1 gives the later check on "currentPage" its meaning, since a change that kept the page
    // number would store 2.
    book.manager()->turnToPage(2, 1, 0);
    ASSERT_TRUE(book.waitForPage());
    ASSERT_TRUE(openMenu(book));
    ORVMenu* m = menu();
    ASSERT_EQ(m->chapterImages.size(), 7u);
    EXPECT_EQ(m->chapterLabel->getString(), "Cover");
    tapNode(book, m->chapterRightButton);
    EXPECT_EQ(stored("currentChapter"), 2);
    EXPECT_EQ(stored("currentPage"), 1);
    EXPECT_EQ(m->chapterLabel->getString(), "Alone");
    // The cover's picture fades out over the chapter's own.
    EXPECT_EQ(m->chapterImageFront->getTexture(), m->chapterImages[0]->getTexture());
    // Pictures are indexed from 0 and chapters from 1, so chapter 2 is chapterImages[1]. The new
    // picture waits at the back while the front one still shows the old.
    EXPECT_EQ(m->chapterImageBack->getTexture(), m->chapterImages[1]->getTexture());
    // If both chapters shared a texture, the checks on front and back would hold even with the
    // pictures swapped.
    EXPECT_NE(m->chapterImages[0]->getTexture(), m->chapterImages[1]->getTexture());
    // Opacity runs to 255. The bound of 200 allows for the few frames the fade may already have
    // run, yet fails if the picture switches at once.
    EXPECT_GT(m->chapterImageFront->getOpacity(), 200);
    // By now the fade is over: the front sprite is invisible and has itself taken over the new
    // picture, so front and back agree again.
    book.harness().stepSeconds(0.35);
    EXPECT_EQ(m->chapterImageFront->getOpacity(), 0);
    EXPECT_EQ(m->chapterImageFront->getTexture(), m->chapterImages[1]->getTexture());
}

// A press changes the menu's labels at once, while the page keeps its language until the menu
// closes. Each case starts a fresh book in English, closes the menu in one of three ways and
// compares the model, the stored key and the page's text picture with the language expected.
TEST(ORVMenuControls, TheLanguageIsChosenInTheMenuAndAppliedByTheClosingsReload) {
    enum Then { CLOSE, THUMBNAIL, PRESS_DURING_CLOSING };
    struct Case {
        int presses;
        Then then;
        std::string language; // stored at the end
        bool reload;
        std::string lands;
    };
    // Two languages take turns: one press gives "es", two give "en" again. The second case
    // therefore ends where it began and must not reload, although the control was used.
    const Case cases[] = {
        {1, CLOSE, "es", true, "cover 1"},
        {2, CLOSE, "en", false, "cover 1"}, // once round the languages: nothing changes
        {1, THUMBNAIL, "es", true, "cover 2"},
        {0, PRESS_DURING_CLOSING, "en", false, "cover 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.presses) + " " + c.lands);
        BookHarness book;
        ORVManager* manager = book.manager();
        // Kept to compare by identity later: the same node after closing means that the page was
        // not rebuilt.
        Node* page = manager->currentPageNode;
        ASSERT_TRUE(openMenu(book));
        ORVMenu* m = menu();
        // Press 0 leads to Spanish and press 1 back to English, so an even index expects the
        // Spanish words.
        for (int i = 0; i < c.presses; ++i) {
            tapNode(book, m->languageLabel);
            // The labels follow at once.
            EXPECT_EQ(m->chapterLabel->getString(), i % 2 == 0 ? "Portada" : "Cover");
            EXPECT_EQ(m->shareLabel->getString(), i % 2 == 0 ? "Compartir" : "Share");
        }
        if (c.then == THUMBNAIL) {
            // The first tap leaves the menu open: the strip must still be there 2.1 seconds later,
            // or the second lookup would give null and tapNode would fail. The second tap is the
            // one that closes the menu.
            tapNode(book, thumbnail(2));
            book.harness().stepSeconds(2.1);
            tapNode(book, thumbnail(2));
        } else {
            tapNode(book, m->closeMenuButton);
        }
        if (c.then == PRESS_DURING_CLOSING) {
            // Ten frames are a sixth of a second, early enough for the panel to be still on its
            // way out. The press must then be ignored, or the language would change after the
            // closing had begun.
            book.step(10);
            tapNode(book, m->languageLabel); // while the panel slides out
            EXPECT_EQ(m->selectedLanguage, "en");
        }
        // The strip is released at the end of the closing, which makes it the sign to wait for.
        // The one further frame gives a scene change requested at that moment time to become the
        // running scene.
        ASSERT_TRUE(stepUntil(
            book, [] { return !menu()->thumbnailsScrollView; }, 1));
        book.step(1);
        if (c.reload) {
            auto* fade = dynamic_cast<TransitionFade*>(running());
            EXPECT_NE(fade, nullptr) << "the 2 s fade, not the page turn";
        } else {
            EXPECT_FALSE(running()->isTransition());
            EXPECT_EQ(manager->currentPageNode, page);
        }
        ASSERT_TRUE(book.waitForPage());
        EXPECT_EQ(book.position(), c.lands);
        EXPECT_EQ(manager->model->getLanguage(), c.language);
        EXPECT_EQ(UserDefault::getInstance()->getStringForKey("language"), c.language);
        // substr(6) drops "cover " and leaves the page number: "cover 2" with "es" gives
        // text_cover_ipad_p2_es.png. The check relies on the cache handing out one texture per
        // path, so equal pointers mean the same picture.
        const std::string text =
            "Texts/ipad/cover/text_cover_ipad_p" + c.lands.substr(6) + "_" + c.language + ".png";
        EXPECT_EQ(book.page()->text->getTexture(), TextureCache::getInstance()->addImage(text));
    }
}

TEST(ORVMenuControls, TheMusicSwitchStoresTheChoiceAndShowsIt) {
    struct Case {
        std::string device;
        bool musicAtOpening;
        bool colourOnly;
    };
    const Case cases[] = {
        {"ipad", true, false},   {"ipad", false, false},   // the highlight under the word
        {"iphone", true, false}, {"iphone", false, false}, // the switch's knob
        {"ipad", true, true},                              // colours only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device + (c.musicAtOpening ? " on" : " off") + (c.colourOnly ? " colours" : ""));
        // Declared before the harness so that it is destroyed after it: the copied folder has to
        // exist for as long as the book reads from it.
        std::unique_ptr<BookCopy> copy;
        if (c.colourOnly)
            copy = std::make_unique<BookCopy>(std::map<std::string, std::string>{
                {"ORV/ui/menu/menu_ipad.csb", menuWithout("ipad", {"selectedMenuItemSprite"})}});
        BookHarness book(BookOptions{.device = c.device, .resourceRoot = copy ? copy->path() : ""});
        ORVAudioManager* audio = book.manager()->audioManager;
        book.harness().stepSeconds(1.2);
        // Muting comes before the menu opens, so the first call of shows() tests that the panel
        // picks up the state it finds, not only its own presses.
        if (!c.musicAtOpening) audio->muteMusic(1.0f, false);
        ASSERT_TRUE(openMenu(book));
        ORVMenu* m = menu();
        // The menu has three ways to show the state, and the nodes present decide which is
        // checked: the highlight lies on the chosen word, the knob is hidden for on and opaque for
        // off, or the two words swap colours.
        auto shows = [&](bool on) {
            if (m->selectedMenuItemSprite) {
                EXPECT_EQ(m->selectedMenuItemSprite->getPosition(),
                          (on ? m->musicOnLabel : m->musicOffLabel)->getPosition());
            } else if (m->toggleMusicSprite) {
                EXPECT_EQ(m->toggleMusicSprite->getChildByName("knob")->getOpacity(), on ? 0 : 255);
            } else {
                // The file's colours, not the defaults.
                EXPECT_EQ(m->musicOnLabel->getTextColor(),
                          on ? Color4B(240, 190, 60, 255) : Color4B(150, 150, 170, 255));
                EXPECT_EQ(m->musicOffLabel->getTextColor(),
                          on ? Color4B(150, 150, 170, 255) : Color4B(240, 190, 60, 255));
            }
        };
        // These two checks pin the branch that shows() takes, so a node missing by mistake cannot
        // quietly move a case to the colour check.
        EXPECT_EQ(c.device == "ipad" && !c.colourOnly, m->selectedMenuItemSprite != nullptr);
        EXPECT_EQ(c.device == "iphone", m->toggleMusicSprite != nullptr);
        shows(c.musicAtOpening);
        tapNode(book, m->musicLabel);
        shows(!c.musicAtOpening);
        EXPECT_EQ(UserDefault::getInstance()->getBoolForKey("music", !c.musicAtOpening), !c.musicAtOpening);
        // Off: silent. On: the menu's volume, a tenth of the music's (0.1 the first time).
        EXPECT_FLOAT_EQ(audio->getMusicVolume(), c.musicAtOpening ? 0.0f : 0.1f);
    }
}

TEST(ORVMenuControls, ShareAndContactLeaveDraftsButNotWhileClosing) {
    // The runtime is shared by the whole process, so drafts from an earlier test would upset the
    // exact counts of 1 and 2 below.
    java::JavaRuntime::getInstance()->reset();
    BookHarness book;
    // The address holds an ampersand on purpose: in the mail's HTML it has to appear as &amp;.
    book.manager()->model->setStoreURL("https://store.example/?a=1&b=2");
    ASSERT_TRUE(openMenu(book));
    ORVMenu* m = menu();
    tapNode(book, m->shareLabel);
    std::vector<Mail> mails = outbox();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].hasAttachment);
    EXPECT_NE(mails[0].raw.find("socialImage.jpg"), std::string::npos);
    EXPECT_NE(mails[0].html.find("https://store.example/?a=1&amp;b=2"), std::string::npos);
    tapNode(book, m->contactLabel);
    mails = outbox();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_NE(mails[1].headers.find("To: " + sharedConstants.supportEmail + "\r\n"), std::string::npos);

    tapNode(book, m->closeMenuButton);
    // Five frames into the closing the labels still exist and can be tapped, but the number of
    // drafts must stay at 2.
    book.step(5);
    tapNode(book, m->shareLabel);
    tapNode(book, m->contactLabel);
    EXPECT_EQ(outbox().size(), 2u);
}

TEST(ORVMenuControls, BannersRotateEveryFourSecondsAndOpenOnlyWebLinks) {
    // The site is set up before the book starts, so its answers are ready when the book fetches
    // the banner list; settle() then lets the downloads finish.
    LoopbackSite site;
    const std::string picture = readFile(demoBookPath() + "/Menu/imagen_menu_bannerdefault_ipad.jpg");
    auto entry = [&](const std::string& id, const std::string& link) {
        return "{\"id\":\"" + id + "\",\"for_android\":true,\"file_name\":\"" + id + ".jpg\",\"source\":\"" +
               site.server.url("/pics/" + id + ".jpg") + "\",\"link\":\"" + link + "\"}";
    };
    site.server.serve("/banners_inApp/banners.json", 200,
                      "{\"version\":3,\"banner_images\":{\"a\":" + entry("a", "https://store.example/a") +
                          ",\"b\":" + entry("b", "https://store.example/b") +
                          ",\"c\":" + entry("c", "ftp://store.example/c") + "}}",
                      "application/json");
    for (const char* id : {"a", "b", "c"})
        site.server.serve(std::string("/pics/") + id + ".jpg", 200, picture, "image/jpeg");
    BookHarness book;
    settle(book.harness());
    ASSERT_EQ(ORVBannerManager::getInstance()->getLocalList()->getImagesAmount(), 3u);
    ASSERT_TRUE(openMenu(book));
    ORVMenu* m = menu();

    // Four seconds a banner: three seconds shown, one fading; each step asks for one more.
    std::vector<std::string> shown{m->currentBanner.key};
    int frames = 0; // since the panel came up
    // Takes a frame counted from the panel's opening and steps only the difference, so the checks
    // do not drift: going from 234 to 241 steps 7 frames.
    auto stepTo = [&](int frame) {
        book.step(frame - frames);
        frames = frame;
    };
    // Four seconds are 240 frames. In the first round the old banner must still be current at
    // frame 234 and the next one at frame 241. The next key is read beforehand, because the change
    // replaces it.
    for (int step = 1; step <= 6; ++step) {
        const std::string next = m->nextBanner.key;
        stepTo(240 * step - 6);
        EXPECT_EQ(m->currentBanner.key, shown.back());
        stepTo(240 * step + 1);
        EXPECT_EQ(m->currentBanner.key, next);
        EXPECT_NE(m->nextBanner.key, next) << "the next one was asked for";
        shown.push_back(m->currentBanner.key);
    }
    // Seven keys were collected. The first two were already chosen when the panel came up, so only
    // the last five have to cover all three banners.
    EXPECT_EQ(std::set<std::string>(shown.begin() + 2, shown.end()), (std::set<std::string>{"a", "b", "c"}));

    // A tap opens the banner on top, with the menu's mark; a link that is not for the web opens nothing.
    for (int i = 0; i < 3; ++i) {
        const std::size_t opened = book.harness().openedURLs().size();
        // Read before the tap, while this banner is surely the current one. The rounds alternate
        // between the picture and the label, which must both open the same link.
        const std::string link = m->currentBanner.getLink();
        tapNode(book, i % 2 == 0 ? m->bannerImageButton : static_cast<Node*>(m->moreAppsLabel));
        const auto urls = book.harness().openedURLs();
        // rfind with position 0 is a test for the beginning of the string, so the ftp link of
        // banner "c" takes the other branch, where the count of opened links must not grow.
        if (link.rfind("https://", 0) == 0) {
            ASSERT_EQ(urls.size(), opened + 1);
            EXPECT_EQ(urls.back(), link);
            EXPECT_NE(link.find("?pid=zandu3_Menu"), std::string::npos);
        } else {
            EXPECT_EQ(urls.size(), opened) << link;
        }
        book.harness().stepSeconds(4);
    }
}
