/*
 * Checks how the in-app campaign manager decides whether to show a campaign and which picture it
 * fetches. A test stores an earlier decision in UserDefault and serves a description; startRun
 * then replaces the manager, which reads that decision and asks for the description. The answer
 * can confirm, hide or bring back the held campaign, or announce a new one, which stays hidden
 * until its picture is saved. The stored values and the server's record of requests tell these
 * outcomes apart.
 */
#include "../Fixtures/BookFixture.h"
#include "../Fixtures/DownloadFixture.h"
#include "Managers/ORVInAppCampaignManager.h"
#include "stage/core/Application.h"
#include "stage/io/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>

using stage::testing::Harness;
namespace fs = std::filesystem;

namespace {
const std::string descriptionPath = "/campaigns_inApp/00.campaign_android.json";
// 13 bytes in total: 4 for JPEG, the zero and 8 for campaign; the length keeps the string from
// ending at the zero.
const std::string picture("JPEG\0campaign", 13);

// The excluded and languages arguments are pasted in as raw JSON, quotes and brackets included, so
// a case can pass a value of the wrong type, such as {} where a list belongs.
std::string description(const std::string& name, int version, bool active = true,
                        const std::string& excluded = "[\"zandu9\"]",
                        const std::string& languages = "[\"en\",\"es\"]") {
    return "{\"campaign_name\":\"" + name + "\",\"version\":" + std::to_string(version) +
           ",\"active\":" + (active ? "true" : "false") + ",\"link\":\"https://promo.example/" + name +
           "\",\"excluded_apps\":" + excluded + ",\"languages\":" + languages + "}";
}

std::string picturePath(const std::string& name, const std::string& language = "en") {
    return "/campaigns_inApp/" + name + "/" + name + "_ipad_" + language + ".jpg";
}

class Campaign : public ::testing::Test {
protected:
    void TearDown() override {
        ORVInAppCampaignManager::destroyInstance();
        stage::Application::setLanguageCodeOverride("");
    }

    stage::UserDefault* stored() { return stage::UserDefault::getInstance(); }
    // Has to come before startRun, where the new manager reads these values.
    void storeHeld(const std::string& name, int version, bool canShow) {
        stored()->setStringForKey("campaign name", name);
        stored()->setIntegerForKey("campaign version", version);
        stored()->setBoolForKey("can show campaign", canShow);
    }
    // A new run: a fresh manager reads the stored decision and fetches the description.
    ORVInAppCampaignManager* startRun() {
        ORVInAppCampaignManager::destroyInstance();
        ORVInAppCampaignManager* manager = ORVInAppCampaignManager::getInstance();
        manager->start(book.get());
        return manager;
    }
    // hitsBefore is the request count from before the run. Hits add up over a test, so without it
    // a second run would return at once on the first run's request.
    void waitForDescription(int hitsBefore = 0) {
        ASSERT_TRUE(orvtest::stepUntil(h, [&] { return site.server.hits(descriptionPath) > hitsBefore; }));
        orvtest::settle(h);
    }
    std::string savedPicture() const { return h.writablePath() + "campaign/campaign_image.jpg"; }

    Harness h;
    orvtest::LoopbackSite site;
    orvtest::BookFixture book{h};
};
} // namespace

TEST_F(Campaign, ANewCampaignShowsFromTheStartAfterItsPictureIsSaved) {
    site.server.serve(descriptionPath, 200, description("spring", 1), "application/json");
    site.server.serve(picturePath("spring"), 200, picture);

    ORVInAppCampaignManager* manager = startRun();
    EXPECT_TRUE(h.logs().contains("inApp Campaing Manager initialized"));
    EXPECT_FALSE(manager->canShowCampaign());
    ASSERT_TRUE(orvtest::stepUntil(h, [&] { return h.logs().contains("Saved Campaign Image spring v1"); }));
    EXPECT_EQ(orvtest::readFile(savedPicture()), picture);
    EXPECT_EQ(stored()->getStringForKey("campaign name"), "spring");
    EXPECT_EQ(stored()->getIntegerForKey("campaign version"), 1);
    EXPECT_TRUE(stored()->getBoolForKey("can show campaign"));
    EXPECT_EQ(manager->getLink(), "https://promo.example/spring");

    // The next start shows it at once and once only; the held campaign is not fetched again.
    manager = startRun();
    EXPECT_TRUE(h.logs().contains("destruido app campaign manager"));
    EXPECT_TRUE(manager->canShowCampaign());
    EXPECT_EQ(manager->getLink(), "") << "the link is known only once this run's description arrived";
    manager->setCampaignHasBeenShown(true);
    EXPECT_FALSE(manager->canShowCampaign());
    // One request came from the first run, so this waits for the second.
    waitForDescription(1);
    // Still one picture request in total: name and version match the held campaign, so the saved
    // file serves again.
    EXPECT_EQ(site.server.hits(picturePath("spring")), 1);
    EXPECT_EQ(manager->getImagePath(), savedPicture());
}

TEST_F(Campaign, Decisions) {
    struct Case {
        std::string name;
        std::string heldName;
        int heldVersion;
        bool heldCanShow;
        std::string description;
        std::string language;
        bool canShow;
        std::string pictureFetched; // "" when none
    };
    // The held campaign is spring 3, or nothing in the last three rows. Version 3 or 2 keeps it
    // and fetches nothing, while 4 or another name counts as new. Excluding zandu3, this book, or
    // setting active to false hides it; a held campaign that is active again returns without a
    // download. A language the description doesn't list, or languages of the wrong type, fall back
    // to en, and exclusions that aren't a list are ignored.
    const std::vector<Case> cases = {
        {"same version", "spring", 3, true, description("spring", 3), "en", true, ""},
        {"lower version", "spring", 3, true, description("spring", 2), "en", true, ""},
        {"higher version", "spring", 3, true, description("spring", 4), "en", false, picturePath("spring")},
        {"other name", "spring", 3, true, description("autumn", 1), "en", false, picturePath("autumn")},
        {"excluded", "spring", 3, true, description("spring", 3, true, "[\"zandu1\",\"zandu3\"]"), "en",
         false, ""},
        {"exclusions not a list", "spring", 3, true, description("spring", 3, true, "\"zandu3\""), "en", true,
         ""},
        {"inactive", "spring", 3, true, description("spring", 3, false), "en", false, ""},
        {"active again", "spring", 3, false, description("spring", 3), "en", true, ""},
        {"listed language", "", 0, false, description("spring", 1), "es", false, picturePath("spring", "es")},
        {"unlisted language", "", 0, false, description("spring", 1), "fr", false,
         picturePath("spring", "en")},
        {"languages not a list", "", 0, false, description("spring", 1, true, "[]", "{}"), "es", false,
         picturePath("spring", "en")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeHeld(c.heldName, c.heldVersion, c.heldCanShow);
        stage::Application::setLanguageCodeOverride(c.language);
        // No picture is served in this test, so a new campaign stays hidden and canShow is false
        // in the rows that expect a fetch.
        site.server.serve(descriptionPath, 200, c.description, "application/json");
        const int before = site.server.hits(descriptionPath);
        const auto requestsBefore = site.server.requests().size();
        ORVInAppCampaignManager* manager = startRun();
        waitForDescription(before);
        EXPECT_EQ(manager->canShowCampaign(), c.canShow);
        EXPECT_EQ(stored()->getBoolForKey("can show campaign"), c.canShow);
        std::vector<std::string> pictures;
        const auto requests = site.server.requests();
        // Gathers whatever was requested besides the description, so a second picture or one in
        // the wrong language fails the comparison too.
        for (std::size_t i = requestsBefore; i < requests.size(); ++i)
            if (requests[i].path != descriptionPath) pictures.push_back(requests[i].path);
        if (c.pictureFetched.empty())
            EXPECT_TRUE(pictures.empty());
        else
            EXPECT_EQ(pictures, std::vector<std::string>{c.pictureFetched});
    }
}

TEST_F(Campaign, AMissingPictureHidesTheCampaignAndOtherFailuresKeepTheStoredDecision) {
    struct Case {
        std::string campaign;
        int status;
    };
    // Each case has its own campaign name, so its picture path starts with no requests and the
    // wait for more than 0 can't be met by the case before.
    for (const Case& c : std::vector<Case>{{"autumn", 404}, {"winter", 500}}) {
        SCOPED_TRACE(c.status);
        storeHeld("spring", 1, true);
        fs::create_directories(h.writablePath() + "campaign");
        std::ofstream(savedPicture()) << "held picture";
        site.server.serve(descriptionPath, 200, description(c.campaign, 1), "application/json");
        site.server.serve(picturePath(c.campaign), c.status, "no");
        ORVInAppCampaignManager* manager = startRun();
        ASSERT_TRUE(orvtest::stepUntil(h, [&] { return site.server.hits(picturePath(c.campaign)) > 0; }));
        orvtest::settle(h);
        // A new campaign is not shown until its picture is saved; neither failure saves it.
        EXPECT_FALSE(manager->canShowCampaign());
        EXPECT_FALSE(stored()->getBoolForKey("can show campaign"));
        // Name and picture still belong together: both stay with spring, because a new name is
        // stored along with its saved picture.
        EXPECT_EQ(stored()->getStringForKey("campaign name"), "spring");
        EXPECT_EQ(orvtest::readFile(savedPicture()), "held picture");
    }
}

TEST_F(Campaign, BadDescriptionsAndFailedDownloadsKeepTheStoredState) {
    struct Case {
        std::string name;
        int status;
        std::string body;
    };
    // Autumn 7 differs from the held spring 1, so if it were taken the campaign would be hidden
    // and a picture requested. A refused description shows neither sign.
    const std::string good = description("autumn", 7);
    // The rows cover unreadable text, a wrong root, members that are missing or of the wrong type,
    // and undecodable names. In "no link" active is false as well, so taking the body without its
    // link would hide the campaign and be noticed.
    const std::vector<Case> cases = {
        {"not json", 200, "campaign"},
        {"truncated", 200, good.substr(0, good.size() - 10)},
        {"root is an array", 200, "[" + good + "]"},
        {"zero byte first", 200, std::string("\0", 1) + good},
        {"name is a number", 200, "{\"campaign_name\":5,\"version\":7,\"active\":true,\"link\":\"x\"}"},
        {"version is text", 200,
         "{\"campaign_name\":\"autumn\",\"version\":\"7\",\"active\":true,\"link\":\"x\"}"},
        {"active is text", 200,
         "{\"campaign_name\":\"autumn\",\"version\":7,\"active\":\"no\",\"link\":\"x\"}"},
        {"no link", 200, "{\"campaign_name\":\"autumn\",\"version\":7,\"active\":false}"},
        {"deeply nested", 200, std::string(100000, '{')},
        {"name not UTF-8", 200, "{\"campaign_name\":\"aut\xffmn\",\"version\":7,\"active\":true,\"link\":\"x\"}"},
        {"name with a zero character", 200,
         "{\"campaign_name\":\"aut\\u0000mn\",\"version\":7,\"active\":true,\"link\":\"x\"}"},
        {"server error", 503, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeHeld("spring", 1, true);
        site.server.serve(descriptionPath, c.status, c.body, "application/json");
        const int before = site.server.hits(descriptionPath);
        ORVInAppCampaignManager* manager = startRun();
        waitForDescription(before);
        EXPECT_TRUE(manager->canShowCampaign());
        EXPECT_TRUE(stored()->getBoolForKey("can show campaign"));
        EXPECT_EQ(stored()->getStringForKey("campaign name"), "spring");
        EXPECT_EQ(site.server.hits(picturePath("autumn")), 0);
    }

    // A body over the client's limit, and a dead server.
    const stage::HttpClient::Settings saved = stage::HttpClient::getInstance()->getSettings();
    stage::HttpClient::Settings small = saved;
    small.maxBodyBytes = 16 * 1024;
    stage::HttpClient::getInstance()->setSettings(small);
    // Padding of 64 KiB against a limit of 16 KiB; spaces after the object are legal JSON, so the
    // size alone is the reason to refuse it.
    site.server.serve(descriptionPath, 200, good + std::string(64 * 1024, ' '), "application/json");
    const int before = site.server.hits(descriptionPath);
    // The decision stored by the last case is still in place, so the campaign shows at once; the
    // same question is put again after the oversized answer has come in.
    EXPECT_TRUE(startRun()->canShowCampaign());
    waitForDescription(before);
    EXPECT_TRUE(ORVInAppCampaignManager::getInstance()->canShowCampaign());
    stage::HttpClient::getInstance()->setSettings(saved);

    orvtest::LoopbackSite::useDeadServer();
    startRun();
    orvtest::settle(h);
    EXPECT_TRUE(ORVInAppCampaignManager::getInstance()->canShowCampaign());
    EXPECT_TRUE(stored()->getBoolForKey("can show campaign"));
}

TEST_F(Campaign, AnswersAfterTheReleaseTouchNothing) {
    site.server.serve(descriptionPath, 200, description("spring", 1), "application/json");
    site.server.serve(picturePath("spring"), 200, picture);
    startRun();
    // Stops when the picture has been requested but not yet saved, so the answer arrives with no
    // manager to receive it.
    ASSERT_TRUE(orvtest::stepUntil(h, [&] { return site.server.hits(picturePath("spring")) > 0; }));
    ORVInAppCampaignManager::destroyInstance();
    // existingInstance answers without creating a manager, which getInstance would do.
    EXPECT_EQ(ORVInAppCampaignManager::existingInstance(), nullptr);
    orvtest::settle(h);
    EXPECT_FALSE(h.logs().contains("Saved Campaign Image spring v1"));
    EXPECT_EQ(stored()->getStringForKey("campaign name"), "");
    EXPECT_FALSE(stored()->getBoolForKey("can show campaign"));
    EXPECT_FALSE(fs::exists(savedPicture()));
}
