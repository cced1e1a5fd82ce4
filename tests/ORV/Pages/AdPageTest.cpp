/*
 * Starts the book with a campaign already held and checks the campaign page from its first tap to
 * the handover to the book. Each test stores the campaign in UserDefault, serves its description
 * from the loopback site, lets startOnCampaignPage bring the page up, and then steps or taps
 * through the harness. That order matters, because the start reads both what is stored and what is
 * served. Results are read from the opened URLs, the logs, the current page and the campaign
 * manager's instance, which must be gone once the book is reached.
 */
#include "Managers/ORVInAppCampaignManager.h"
#include "PageFixture.h"
#include "Pages/ORVAdPage.h"
#include "Pages/ORVNotFoundPage.h"
#include "Pages/ORVTextPage.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"
#include "stage/nodes/Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using stage::Vec2;
namespace fs = std::filesystem;

namespace {
const std::string descriptionPath = "/campaigns_inApp/00.campaign_android.json";

// A held campaign whose picture is on disk (any picture the book ships will do).
void holdCampaign(const orvtest::BookRun& run, bool withPicture) {
    auto* stored = stage::UserDefault::getInstance();
    // Name and version equal those in serveHeldCampaign's description, so the stored campaign and
    // the served one agree.
    stored->setStringForKey("campaign name", "spring");
    stored->setIntegerForKey("campaign version", 1);
    stored->setBoolForKey("can show campaign", true);
    // copy_file creates no missing folders, so the folder has to exist first. Without a picture it
    // is still created, and only the file is absent.
    fs::create_directories(run.h.writablePath() + "campaign");
    if (withPicture)
        fs::copy_file(std::string(ORV_BOOK_DIR) + "/Images/blackSolid.jpg",
                      run.h.writablePath() + "campaign/campaign_image.jpg",
                      fs::copy_options::overwrite_existing);
}

void serveHeldCampaign(orvtest::BookRun& run) {
    run.site->server.serve(
        descriptionPath, 200,
        R"({"campaign_name":"spring","version":1,"active":true,"link":"https://promo.example/spring",)"
        R"("excluded_apps":[],"languages":["en"]})",
        "application/json");
}

// Starts the book as the intro does and waits until this run's description was read.
ORVAdPage* startOnCampaignPage(orvtest::BookRun& run) {
    ORVManager* manager = run.manager();
    // A hit shows that the server was asked, not that the answer was handled, so settle runs
    // before startupPage chooses the page.
    orvtest::stepUntil(run.h, [&] { return run.site->server.hits(descriptionPath) > 0; });
    orvtest::settle(run.h);
    manager->startupPage();
    run.h.step(2);
    // Gives null when another kind of page came up, which the broken scene test expects.
    return dynamic_cast<ORVAdPage*>(manager->currentPageNode);
}

int sessionsAfter(orvtest::BookRun& run) {
    return run.manager()->model->getCounterSession();
}
} // namespace

TEST(ORVAdPage, TheFirstTapOpensTheLinkTheSecondGoesOnToTheBookOnce) {
    orvtest::BookRun run;
    holdCampaign(run, true);
    serveHeldCampaign(run);
    // Read before the start, so that sessions + 1 at the end shows one session counted for
    // campaign page and book together.
    const int sessions = run.manager()->model->getCounterSession();
    ORVAdPage* page = startOnCampaignPage(run);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(run.manager()->pageControls, nullptr) << "the campaign page has no arrows and no swipe";
    // The black cover of the run's start goes with the campaign page, not again with the book.
    EXPECT_NE(run.manager()->getCurrentScene()->getChildByName("black"), nullptr);

    stage::Node* placeholder = page->getChildByName("PH");
    ASSERT_NE(placeholder, nullptr);
    ASSERT_EQ(placeholder->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(placeholder->getChildren()[0]->getScale(), 2.0f);

    // Keeps the page alive after the book has replaced it. Otherwise the later comparison of
    // pointers could meet a new page at the same address. The release at the end pairs with this.
    page->retain();
    run.h.tap(Vec2(400, 400));
    EXPECT_EQ(run.h.openedURLs(), std::vector<std::string>{"https://promo.example/spring"});
    run.h.tap(Vec2(400, 400));
    EXPECT_TRUE(page->leaving);
    // A tap while the page fades out does nothing more, whoever delivers it.
    page->onTouchBegan(nullptr, nullptr);
    run.h.stepSeconds(2.0);
    EXPECT_NE(run.manager()->currentPageNode, page);
    EXPECT_EQ(run.manager()->getCurrentScene()->getChildByName("black"), nullptr);
    EXPECT_EQ(ORVInAppCampaignManager::existingInstance(), nullptr);
    EXPECT_EQ(run.h.logs().count("destruido app campaign manager"), 1u);
    EXPECT_EQ(sessionsAfter(run), sessions + 1);
    // Still one URL after two taps and one direct call: only the first tap opened the link.
    EXPECT_EQ(run.h.openedURLs().size(), 1u);
    page->release();
}

TEST(ORVAdPage, TheCloseButtonLeavesWithoutOpeningTheLink) {
    orvtest::BookRun run;
    holdCampaign(run, true);
    serveHeldCampaign(run);
    ORVAdPage* page = startOnCampaignPage(run);
    ASSERT_NE(page, nullptr);
    stage::Node* close = page->getChildByName("closeButton");
    ASSERT_NE(close, nullptr);
    // The button's position is in its parent's space, so the parent does the conversion.
    run.h.tap(close->getParent()->convertToWorldSpace(close->getPosition()));
    run.h.stepSeconds(2.0);
    EXPECT_TRUE(run.h.openedURLs().empty());
    EXPECT_EQ(ORVInAppCampaignManager::existingInstance(), nullptr);
    EXPECT_NE(run.manager()->currentPageNode, page);
}

TEST(ORVAdPage, AMissingPictureShowsNothingAndThePageStillWorks) {
    orvtest::BookRun run;
    holdCampaign(run, false);
    serveHeldCampaign(run);
    ORVAdPage* page = startOnCampaignPage(run);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getChildByName("PH")->getChildrenCount(), 0u);
    run.h.tap(Vec2(400, 400));
    run.h.tap(Vec2(400, 400));
    run.h.stepSeconds(2.0);
    EXPECT_EQ(run.h.openedURLs().size(), 1u);
    EXPECT_EQ(ORVInAppCampaignManager::existingInstance(), nullptr);
}

TEST(ORVAdPage, ABrokenCampaignSceneGoesOnToTheBook) {
    orvtest::BookRun run;
    holdCampaign(run, true);
    serveHeldCampaign(run);
    // A broken campaign scene file, found before the book's own.
    const std::string front = run.h.writablePath() + "broken/";
    fs::create_directories(front + "ORV/utils");
    std::ofstream(front + "ORV/utils/ORVAdPageIpad.csb") << "not a scene file";
    auto* files = stage::FileUtils::getInstance();
    // The present root is kept as a search path before it is replaced below, so the book's other
    // files are still found.
    files->addSearchPath(files->getDefaultResourceRootPath(), true);
    files->setDefaultResourceRootPath(front);
    // Paths resolved before the root changed could still lead to the good scene file.
    files->purgeCachedEntries();
    const int sessions = sessionsAfter(run);

    EXPECT_EQ(startOnCampaignPage(run), nullptr);
    EXPECT_TRUE(run.h.logs().contains("the campaign page could not be loaded"));
    run.h.stepSeconds(2.0);
    ORVManager* manager = run.manager();
    EXPECT_NE(dynamic_cast<ORVTextPage*>(manager->currentPageNode), nullptr);
    EXPECT_EQ(dynamic_cast<ORVNotFoundPage*>(manager->currentPageNode), nullptr);
    EXPECT_NE(manager->pageControls, nullptr) << "the book can be turned";
    // The first scene shown still gets the black cover of the run's start.
    EXPECT_NE(manager->getCurrentScene()->getChildByName("black"), nullptr);
    EXPECT_EQ(ORVInAppCampaignManager::existingInstance(), nullptr);
    EXPECT_EQ(sessionsAfter(run), sessions + 1);
}
