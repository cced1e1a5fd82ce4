/*
 * Drives the demo book through swipes, direct calls to the page manager and restarts, and checks
 * which page, transition, scene type and log lines result. BookHarness opens the book and
 * waitForPage steps it until a turn has ended, so positions are compared after that wait;
 * transitions and sounds are looked at one step after the request, while the turn is still
 * running. Overlay puts damaged or foreign files in front of the book's own to reach the fallback
 * paths. Chapters and pages count from 1, and turnToPage takes the page before the chapter.
 */
#include "BookHarness.h"
#include "Managers/ORVManager.h"
#include "Menu/ORVMenuScene.h"
#include "Pages/ORVNotFoundPage.h"
#include "Pages/ORVPageControls.h"
#include "Pages/ORVTextPage.h"
#include "Pages/ORVVideoIntro.h"
#include "java/NativeAlertQueue.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"
#include "stage/media/AudioMixer.h"
#include "stage/media/SimpleAudio.h"
#include "stage/nodes/Scene.h"
#include "stage/transitions/TransitionScene.h"
#include "stage/ui/Button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace stage;
using orvtest::BookHarness;
using orvtest::BookOptions;

namespace {
Scene* running() {
    return Director::getInstance()->getRunningScene();
}

// Counts the voices in the SimpleAudio group. Tests compare it with a count taken just before the
// turn, so a sound that is already running doesn't disturb them.
std::size_t turnSoundsPlaying() {
    return AudioMixer::shared().voicesIn(SimpleAudio::getInstance()->group()).size();
}

// Files laid over the demo book, found before the book's own; gone with the object.
class Overlay {
public:
    // The process id in the folder name keeps test processes that run side by side apart.
    explicit Overlay(const std::map<std::string, std::string>& files)
        : _root(std::filesystem::temp_directory_path() / ("orv-overlay-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(_root);
        for (const auto& [relative, content] : files) {
            std::filesystem::create_directories((_root / relative).parent_path());
            std::ofstream(_root / relative, std::ios::binary) << content;
        }
        FileUtils* utils = FileUtils::getInstance();
        // The old root has to be read and kept as a search path before it is replaced, so files
        // that the overlay lacks are still found in the book. Dropping the cached lookups matters
        // too: a path resolved earlier could otherwise still lead past the overlay.
        utils->addSearchPath(utils->getDefaultResourceRootPath(), true);
        utils->setDefaultResourceRootPath(_root.string() + "/");
        utils->purgeCachedEntries();
    }
    ~Overlay() { std::filesystem::remove_all(_root); }

private:
    std::filesystem::path _root;
};

// Reads straight from the demo book's folder, past FileUtils, so an overlay can't change the
// result. Binary mode keeps the bytes as they are; a file that can't be opened gives an empty
// string.
std::string bookFile(const std::string& relative) {
    std::ifstream in(orvtest::demoBookPath() + "/" + relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const char* const BROKEN = "not a scene file";
} // namespace

TEST(PageManager, FirstStartShowsTheCoverAndTurnsAcrossChapterEnds) {
    BookHarness book;
    EXPECT_EQ(book.position(), "cover 1");
    ASSERT_NE(book.page(), nullptr);
    // The run's first scene comes out of black; later ones do not.
    EXPECT_NE(book.manager()->getCurrentScene()->getChildByName("black"), nullptr);
    book.swipeLeft();
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "cover 2");
    EXPECT_EQ(book.manager()->getCurrentScene()->getChildByName("black"), nullptr);
    book.swipeLeft(); // last page of "cover": first page of the next chapter
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "alone 1");
    book.swipeRight(); // and back to the last page of the one before
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "cover 2");
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("currentChapter"), 1);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("currentPage"), 2);
}

TEST(PageManager, TheBooksEndsMoveNothingButLogThePage) {
    BookHarness book;
    ORVManager* m = book.manager();
    Node* first = m->currentPageNode;
    // Cleared so that the count below covers this one request: a turn that leads nowhere still
    // logs the page block once.
    book.logs().clear();
    m->turnBackPage();
    book.step(5);
    EXPECT_EQ(m->currentPageNode, first);
    EXPECT_TRUE(m->canTurnPage);
    EXPECT_EQ(book.logs().count("\tORVManager:"), 1u);

    // The last chapter's number equals the number of chapters, while countPagesInChapter counts
    // from 0. With the demo book's 7 chapters, index 6 gives the page count and 7 is the chapter
    // to open.
    const int last = m->model->getNumberOfChapters();
    m->turnToPage(m->model->countPagesInChapter(last - 1), last, 0);
    ASSERT_TRUE(book.waitForPage());
    Node* lastPage = m->currentPageNode;
    book.logs().clear();
    m->turnForwardPage();
    book.step(5);
    EXPECT_EQ(m->currentPageNode, lastPage);
    EXPECT_TRUE(m->canTurnPage);
    EXPECT_EQ(book.logs().count("\tORVManager:"), 1u);
}

TEST(PageManager, ATurnRequestedDuringATurnIsDropped) {
    BookHarness book;
    ORVManager* m = book.manager();
    m->turnForwardPage();
    book.logs().clear();
    // Comes while the first turn is still running, so it is ignored without a log block, and the
    // book ends one page on, at cover 2, not at alone 1.
    m->turnForwardPage();
    EXPECT_EQ(book.logs().count("\tORVManager:"), 0u);
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "cover 2");
}

TEST(PageManager, TheLeavingPagesSettingsChooseTheTransition) {
    struct Case {
        bool fade, slide;
        const char* expected;
        bool sound;
    };
    const Case cases[] = {
        {false, false, "page turn", true},
        {true, false, "fade", false},
        {false, true, "slide", false},
        {true, true, "fade", false}, // the fade wins
    };
    for (const Case& c : cases) {
        BookHarness book;
        ORVManager* m = book.manager();
        // The settings belong to the page being left, so they go in before the turn.
        m->setFadeTransition(c.fade);
        m->setSlideInTransition(c.slide);
        const std::size_t soundsBefore = turnSoundsPlaying();
        m->turnForwardPage();
        // One step is enough for the transition to become the running scene; once it has ended
        // there would be nothing left to recognise.
        book.step(1);
        Scene* scene = running();
        std::string kind = dynamic_cast<TransitionPageTurn*>(scene)   ? "page turn"
                           : dynamic_cast<TransitionFade*>(scene)     ? "fade"
                           : dynamic_cast<TransitionSlideInR*>(scene) ? "slide"
                                                                      : "none";
        EXPECT_EQ(kind, c.expected);
        EXPECT_EQ(turnSoundsPlaying() > soundsBefore, c.sound) << c.expected;
        ASSERT_TRUE(book.waitForPage());
        // The new page's entry reset the settings.
        EXPECT_FALSE(m->fadeTransition);
        EXPECT_FALSE(m->slideInTransition);
        EXPECT_FLOAT_EQ(m->fadeTransitionTime, 2.4f);
    }
}

TEST(PageManager, AJumpFromTheMenuAlwaysTurnsThePageWithItsSound) {
    BookHarness book;
    ORVManager* m = book.manager();
    m->turnToPage(3, 4, 0); // amontillado 3
    ASSERT_TRUE(book.waitForPage());
    // The fade would win in an ordinary turn; a jump passes over it and turns the page.
    m->setFadeTransition(true);
    m->canTurnPage = false; // a jump does not look at it
    const std::size_t soundsBefore = turnSoundsPlaying();
    book.logs().clear();
    m->turnToPage(2, 2, 1);
    book.step(1);
    EXPECT_NE(dynamic_cast<TransitionPageTurn*>(running()), nullptr);
    EXPECT_GT(turnSoundsPlaying(), soundsBefore);
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "alone 2");
    // The book information the jump scheduled on the page it left goes with that scene.
    book.harness().stepSeconds(3);
    EXPECT_EQ(book.logs().count("INFORMATION"), 0u);
}

TEST(PageManager, PhysicsRootsGetAPhysicsScene) {
    BookHarness book;
    ORVManager* m = book.manager();
    // The cover has no physics world, so the world is made for a page whose root asks for one and
    // not as a matter of course.
    EXPECT_EQ(m->getCurrentScene()->getPhysicsWorld(), nullptr);
    m->turnToPage(4, 5, 0); // valdemar 4: its root says "physics"
    ASSERT_TRUE(book.waitForPage());
    EXPECT_NE(m->getCurrentScene()->getPhysicsWorld(), nullptr);
}

TEST(PageManager, ArrowsThatLeadNowhereAreHidden) {
    BookHarness book;
    ORVManager* m = book.manager();
    ASSERT_NE(m->pageControls, nullptr);
    EXPECT_FALSE(m->pageControls->leftButton->isVisible());
    EXPECT_TRUE(m->pageControls->rightButton->isVisible());
    book.swipeLeft();
    ASSERT_TRUE(book.waitForPage());
    // Cover 2 ends its chapter, but another chapter follows, so the right arrow stays.
    EXPECT_TRUE(m->pageControls->leftButton->isVisible());
    EXPECT_TRUE(m->pageControls->rightButton->isVisible());
    const int last = m->model->getNumberOfChapters();
    m->turnToPage(m->model->countPagesInChapter(last - 1), last, 0);
    ASSERT_TRUE(book.waitForPage());
    EXPECT_TRUE(m->pageControls->leftButton->isVisible());
    EXPECT_FALSE(m->pageControls->rightButton->isVisible());
}

TEST(PageManager, TheRatingPromptComesOnTheSecondAndThirdStartOnly) {
    struct Case {
        const char* answer; // how the prompt of the second start is answered
        std::vector<bool> promptOnStart;
    };
    // Entry 0 is the first start. Declining on the second start lets the prompt come once more on
    // the third and not on the fourth; accepting ends it at once.
    const Case cases[] = {
        {"negative", {false, true, true, false}},
        {"positive", {false, true, false, false}}, // accepted: not asked again
    };
    for (const Case& c : cases) {
        BookHarness book;
        java::NativeAlertQueue* alerts = java::NativeAlertQueue::getInstance();
        for (std::size_t start = 0; start < c.promptOnStart.size(); ++start) {
            if (start > 0) book.restart();
            const auto pending = alerts->pending();
            EXPECT_EQ(!pending.empty(), c.promptOnStart[start]) << c.answer << " start " << start + 1;
            if (!pending.empty()) {
                EXPECT_EQ(pending[0].title, "Rate the book");
                alerts->press(pending[0].id,
                              std::string(c.answer) == "positive" ? pending[0].button2 : pending[0].button1);
                book.step(2);
            }
        }
        if (std::string(c.answer) == "positive") {
            // Over four starts, accepting opens one address, and it has to name this book.
            ASSERT_EQ(book.harness().openedURLs().size(), 1u);
            EXPECT_NE(book.harness().openedURLs()[0].find("zandu3"), std::string::npos);
        }
    }
}

TEST(PageManager, TheRatingPromptSpeaksTheSystemLanguageWhenTheBookHasIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"es_ES.UTF-8", "Valora el libro"},
        {"fr_FR.UTF-8", "Rate the book"}, // not a language of the book: "en"
    };
    for (const auto& [language, title] : cases) {
        BookHarness book(BookOptions{.language = language});
        book.restart(); // the second start
        const auto pending = java::NativeAlertQueue::getInstance()->pending();
        ASSERT_EQ(pending.size(), 1u) << language;
        EXPECT_EQ(pending[0].title, title) << language;
    }
}

TEST(PageManager, AMissingSceneShowsTheNotFoundPage) {
    BookHarness book;
    ORVManager* m = book.manager();
    // Loaded directly, without running the scene: the fallback shows in the returned scene and in
    // currentPageNode, and the log has to name the file that wasn't found.
    Scene* scene = m->loadSceneNamed("ORV/escenas/ipad/cover/cover_p99_ipad.csb");
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dynamic_cast<ORVNotFoundPage*>(m->currentPageNode), nullptr);
    EXPECT_TRUE(book.logs().contains("cover_p99_ipad.csb"));
}

TEST(PageManager, AForcedReloadFadesToTheSamePage) {
    BookHarness book;
    ORVManager* m = book.manager();
    Node* before = m->currentPageNode;
    const std::size_t sounds = turnSoundsPlaying();
    m->forcePageReload();
    book.step(1);
    auto* fade = dynamic_cast<TransitionFade*>(running());
    // An ASSERT, because the duration is read through this pointer. The 2 seconds belong to the
    // reload and differ from the 2.4 that a page's entry sets for ordinary fades.
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 2.0f);
    EXPECT_EQ(turnSoundsPlaying(), sounds);
    ASSERT_TRUE(book.waitForPage());
    EXPECT_NE(m->currentPageNode, before);
    EXPECT_EQ(book.position(), "cover 1");
}

TEST(PageManager, TheLogBlocksReadLineForLine) {
    BookHarness book(BookOptions{.device = "ipad", .language = "es_ES.UTF-8", .open = false});
    book.launch();
    const std::vector<std::string> expected = {
        "\n\n\n",
        "zandu3 INFORMATION",
        "----------------------------------\n",
        "\t- Book has 2 languages: en, es, ",
        "\t- Current language is es",
        "\t- zandu3 has 7 chapters",
        "\t- Current chapter is 1 (cover)",
        "\t- Current session is 1",
        "\t- Swipe active: Yes",
        "\t- Music active: Yes",
        "---------------------------------\n\n\n",
        "---------------------------------\n",
        "\tORVManager:",
        "\t\t- cover 1/2",
        "\t\t- Text  cover_ipad_p1_es.png",
        "\t\t- FMOD Track is 1",
        "\t\t- FMOD Audio Track Name is cover with Track Number 0.000000",
        "---------------------------------\n\n",
    };
    std::vector<std::string> lines = book.logs().lines();
    // The log strips one trailing line break per line; compare without them.
    auto strip = [](std::string s) {
        while (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    };
    long at = book.logs().indexOf("zandu3 INFORMATION");
    ASSERT_GE(at, 1);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(strip(lines[static_cast<std::size_t>(at) - 1 + i]), strip(expected[i])) << i;
    EXPECT_NE(book.logs().indexOf("ORVManager created"), -1);
}

TEST(PageManager, ARootThatIsNotAPageShowsTheNotFoundPage) {
    BookHarness book;
    ORVManager* m = book.manager();
    // A readable scene file with the wrong kind of root, put in the place of page 2: loading
    // works, and the check of the root is what fails. The position still moves on to cover 2.
    Overlay overlay(
        {{"ORV/escenas/ipad/cover/cover_p2_ipad.csb", bookFile("ORV/ui/buttons/buttons_ipad.csb")}});
    m->turnForwardPage();
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "cover 2");
    EXPECT_NE(dynamic_cast<ORVNotFoundPage*>(m->currentPageNode), nullptr);
    EXPECT_TRUE(book.logs().contains("is not a page"));
}

TEST(PageManager, WhenEvenTheNotFoundPageFailsThePageStaysAndTurningGoesOn) {
    BookHarness book;
    ORVManager* m = book.manager();
    // Both the page and its substitute are unreadable, so there is no scene to turn to.
    Overlay overlay(
        {{"ORV/escenas/ipad/cover/cover_p2_ipad.csb", BROKEN}, {"ORV/escenas/NotFoundPage.csb", BROKEN}});
    Scene* before = running();
    Node* page = m->currentPageNode;
    m->turnForwardPage();
    book.step(5);
    EXPECT_TRUE(book.logs().contains("neither"));
    EXPECT_EQ(running(), before);
    EXPECT_EQ(m->currentPageNode, page);
    EXPECT_TRUE(m->canTurnPage);
    // The position had already moved on to cover 2 when its scene failed, so this turn leads to
    // alone 1 and steps over the broken page.
    m->turnForwardPage();
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "alone 1");
}

TEST(PageManager, WhenNothingCanBeShownAtStartThePageControlsStillTurn) {
    BookHarness book(BookOptions{.open = false});
    // Has to be laid before launch, so that the first page already meets the broken file.
    Overlay overlay(
        {{"ORV/escenas/ipad/cover/cover_p1_ipad.csb", BROKEN}, {"ORV/escenas/NotFoundPage.csb", BROKEN}});
    book.launch();
    auto* intro = dynamic_cast<ORVVideoIntro*>(running()->getChildren().front());
    ASSERT_NE(intro, nullptr);
    // Reports the end of the intro video by hand, which makes the book go on to its first page.
    intro->videoEventCallback(intro->player, VideoPlayer::EventType::COMPLETED);
    book.harness().stepSeconds(1);
    ORVManager* m = book.manager();
    EXPECT_EQ(dynamic_cast<ORVVideoIntro*>(running()->getChildren().front()), nullptr) << "the intro is gone";
    ASSERT_NE(m->pageControls, nullptr);
    // With no page to show, the controls hang on the running scene itself, and turning from there
    // still works.
    EXPECT_EQ(m->pageControls->getParent(), running());
    EXPECT_TRUE(m->canTurnPage);
    book.swipeLeft();
    ASSERT_TRUE(book.waitForPage());
    EXPECT_EQ(book.position(), "cover 2");
}
