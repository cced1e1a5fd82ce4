#include "Managers/ORVInAppCampaignManager.h"
#include "PageFixture.h"
#include "Pages/ORVAdPage.h"
#include "stage/io/UserDefault.h"
#include "stage/nodes/Sprite.h"

#include <gtest/gtest.h>

#include <filesystem>

using stage::Vec2;
namespace fs = std::filesystem;

namespace {
const std::string descriptionPath = "/campaigns_inApp/00.campaign_android.json";

// A held campaign whose picture is on disk (any picture the book ships will do).
void holdCampaign(const orvtest::BookRun& run, bool withPicture) {
    auto* stored = stage::UserDefault::getInstance();
    stored->setStringForKey("campaign name", "spring");
    stored->setIntegerForKey("campaign version", 1);
    stored->setBoolForKey("can show campaign", true);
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
    orvtest::stepUntil(run.h, [&] { return run.site->server.hits(descriptionPath) > 0; });
    orvtest::settle(run.h);
    manager->startupPage();
    run.h.step(2);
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
    const int sessions = run.manager()->model->getCounterSession();
    ORVAdPage* page = startOnCampaignPage(run);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(run.manager()->pageControls, nullptr) << "the campaign page has no arrows and no swipe";

    stage::Node* placeholder = page->getChildByName("PH");
    ASSERT_NE(placeholder, nullptr);
    ASSERT_EQ(placeholder->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(placeholder->getChildren()[0]->getScale(), 2.0f);

    page->retain();
    run.h.tap(Vec2(400, 400));
    EXPECT_EQ(run.h.openedURLs(), std::vector<std::string>{"https://promo.example/spring"});
    run.h.tap(Vec2(400, 400));
    EXPECT_TRUE(page->leaving);
    // A tap while the page fades out does nothing more, whoever delivers it.
    page->onTouchBegan(nullptr, nullptr);
    run.h.stepSeconds(2.0);
    EXPECT_NE(run.manager()->currentPageNode, page);
    EXPECT_EQ(ORVInAppCampaignManager::existingInstance(), nullptr);
    EXPECT_EQ(run.h.logs().count("destruido app campaign manager"), 1u);
    EXPECT_EQ(sessionsAfter(run), sessions + 1);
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
