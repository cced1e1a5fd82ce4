/*
 * Runs the in-app banner refresh against a test HTTP server and checks which list, pictures and
 * links remain on disk and in the rotation. The fixture writes a cached list, serves a JSON list
 * with pictures, starts the refresh and steps the harness until a log line, a request count or the
 * completion counter shows progress. The manager is a singleton that takes up the cache when
 * created, so tests destroy it to play a new run and need the cache in place before they ask for
 * it again. The last test works on the banner model alone.
 */
#include "../Fixtures/BookFixture.h"
#include "../Fixtures/DownloadFixture.h"
#include "Managers/ORVBannerManager.h"
#include "SharedConstants.h"
#include "stage/io/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using stage::Value;
using stage::ValueMap;
using stage::testing::Harness;
namespace fs = std::filesystem;

namespace {
const std::string listPath = "/banners_inApp/banners.json";
// The explicit length of 12 keeps the bytes behind the zero: 4 for JPEG, 1 for the zero and 7 for
// the rest. Built from the bare literal, the string would end after 4 bytes and a download cut at
// the zero would still compare equal.
const std::string pictureA("JPEG\0a-bytes", 12);
const std::string pictureB("JPEG\0b-bytes", 12);

std::string entryJson(const std::string& id, bool android, const std::string& file, const std::string& source,
                      const std::string& link) {
    return "{\"id\":\"" + id + "\",\"for_android\":" + (android ? "true" : "false") + ",\"file_name\":\"" +
           file + "\",\"source\":\"" + source + "\",\"link\":\"" + link + "\",\"order\":3,\"note\":\"kept\"}";
}

class Banners : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the manager goes while the harness, the
    // server and the book still exist.
    void TearDown() override { ORVBannerManager::destroyInstance(); }

    std::string cachePath() const { return h.writablePath() + "banners.plist"; }
    std::string folder() const { return h.writablePath() + "banners/"; }

    // A cached list of `version` with one banner "old" whose picture is on disk.
    void writeCache(int version) {
        fs::create_directories(folder());
        std::ofstream(folder() + "old.jpg") << "old picture";
        ValueMap old{{"file_name", Value("old.jpg")},
                     {"source", Value(site.server.url("/pics/old.jpg"))},
                     {"link", Value("https://store.example/old")}};
        ValueMap list{{"version", Value(version)}, {"banner_images", Value(ValueMap{{"old", Value(old)}})}};
        ASSERT_TRUE(stage::FileUtils::getInstance()->writeValueMapToFile(list, cachePath()));
    }

    // A list of `version` with two banners for us, one for another platform and this book's own entry.
    std::string newerList(int version) {
        // The key names the entry in the list, while the id is matched with the book, whose own id
        // is zandu3. Both c and own are marked as not for Android, yet own still has a use: its
        // link becomes the store address.
        return "{\"version\":" + std::to_string(version) + ",\"banner_images\":{" + "\"a\":" +
               entryJson("zandu1", true, "a.jpg", site.server.url("/pics/a.jpg"), "https://store.example/a") +
               ",\"b\":" +
               entryJson("zandu2", true, "b.jpg", site.server.url("/pics/b.jpg"), "https://store.example/b") +
               ",\"c\":" +
               entryJson("zandu4", false, "c.jpg", site.server.url("/pics/c.jpg"),
                         "https://store.example/c") +
               ",\"own\":" +
               entryJson("zandu3", false, "own.jpg", site.server.url("/pics/own.jpg"),
                         "https://store.example/me") +
               "}}";
    }

    ValueMap cachedFile() const { return stage::FileUtils::getInstance()->getValueMapFromFile(cachePath()); }

    // Starts the manager's refresh as the page manager does and counts the completion runs.
    void startRefresh() {
        ORVBannerManager::getInstance()->comparePlistToJsonAsync([this] { ++doneRuns; });
    }

    std::map<std::string, ORVBannerImageModel> banners() {
        // Collects the rotation by key, so a banner met twice takes one place. The loop asks once
        // more than the list holds: with one banner it asks twice, which also tries the step past
        // the end. On an empty list it still asks once, and that brings out the default banner.
        std::map<std::string, ORVBannerImageModel> seen;
        ORVBannerManager* manager = ORVBannerManager::getInstance();
        for (std::size_t i = 0; i < manager->getLocalList()->getImagesAmount() + 1; ++i) {
            ORVBannerImageModel banner = manager->nextImage();
            seen[banner.key] = banner;
        }
        return seen;
    }

    // Members are built from top to bottom and destroyed in reverse. The book takes the harness as
    // its argument, so h has to stand before it.
    Harness h;
    orvtest::LoopbackSite site;
    orvtest::BookFixture book{h};
    int doneRuns = 0;
};
} // namespace

TEST_F(Banners, ANewerListReplacesTheCacheOnlyOnceEveryPictureIsSaved) {
    writeCache(1);
    const std::string before = orvtest::readFile(cachePath());
    site.server.serve(listPath, 200, newerList(2), "application/json");
    site.server.serve("/pics/a.jpg", 200, pictureA);
    site.server.serve("/pics/b.jpg", 404, "gone");

    // First run: b cannot be fetched, so the refresh stays open and the reader keeps the old list.
    startRefresh();
    // The log line shows that a was fetched; settle then gives the failed request for b time to
    // take effect, so that the checks below don't merely run too early.
    ASSERT_TRUE(orvtest::stepUntil(h, [&] { return h.logs().contains("Saved -> a"); }));
    orvtest::settle(h);
    EXPECT_EQ(doneRuns, 0);
    EXPECT_EQ(orvtest::readFile(cachePath()), before);
    EXPECT_EQ(orvtest::readFile(folder() + "old.jpg"), "old picture");
    EXPECT_FALSE(fs::exists(folder() + "a.jpg")) << "a new picture waits until the list is complete";
    EXPECT_EQ(banners().count("old"), 1u);
    EXPECT_EQ(ORVBannerManager::getInstance()->getPending().count("b"), 1u);
    EXPECT_EQ(ORVBannerManager::getInstance()->getIncoming().count("a"), 1u);
    EXPECT_EQ(site.server.hits("/pics/c.jpg") + site.server.hits("/pics/own.jpg"), 0);

    // Next run: the cache still says version 1, so the list is fetched again and now completes.
    ORVBannerManager::destroyInstance();
    EXPECT_EQ(banners().count("old"), 1u);
    EXPECT_FALSE(fs::exists(h.writablePath() + "banners.incoming")) << "the unfinished refresh is dropped";
    site.server.serve("/pics/b.jpg", 200, pictureB);
    startRefresh();
    ASSERT_TRUE(orvtest::stepUntil(h, [&] { return doneRuns == 1; }));
    orvtest::settle(h);
    EXPECT_EQ(doneRuns, 1);
    const ValueMap cached = cachedFile();
    EXPECT_EQ(cached.at("version").asInt(), 2);
    const ValueMap& entries = cached.at("banner_images").asValueMap();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at("a").asValueMap().at("note").asString(), "kept");
    EXPECT_EQ(entries.at("a").asValueMap().count("order"), 0u) << "only string members are kept";
    EXPECT_EQ(orvtest::readFile(folder() + "b.jpg"), pictureB);
    EXPECT_FALSE(fs::exists(folder() + "old.jpg")) << "the old list's pictures go with it";
    EXPECT_FALSE(fs::exists(h.writablePath() + "banners.incoming"));

    auto shown = banners();
    ASSERT_EQ(shown.count("a"), 1u);
    EXPECT_EQ(shown["a"].getPath(), folder() + "a.jpg");
    EXPECT_EQ(shown["a"].getLink(), "https://store.example/a?pid=zandu3_Menu");
    EXPECT_EQ(shown.count("own") + shown.count("c") + shown.count("image_default"), 0u);
    EXPECT_EQ(book->getStoreURL(), "https://store.example/me")
        << "the book's own entry gives the store link even when it is not for this platform";
}

TEST_F(Banners, AnEqualOrOlderListChangesNothing) {
    // The cache holds version 3, so 3 tests the equal case and 2 the older one. Both count as
    // finished work: the completion runs once, no picture is requested and no downloaded list is
    // kept.
    for (int listVersion : {3, 2}) {
        SCOPED_TRACE(listVersion);
        ORVBannerManager::destroyInstance();
        doneRuns = 0;
        // Has to happen between the destroy and startRefresh, because the manager created there
        // reads this file.
        writeCache(3);
        const std::string before = orvtest::readFile(cachePath());
        site.server.serve(listPath, 200, newerList(listVersion), "application/json");
        startRefresh();
        ASSERT_TRUE(orvtest::stepUntil(h, [&] { return doneRuns == 1; }));
        orvtest::settle(h);
        EXPECT_EQ(orvtest::readFile(cachePath()), before);
        EXPECT_EQ(orvtest::readFile(folder() + "old.jpg"), "old picture");
        EXPECT_EQ(site.server.hits("/pics/a.jpg"), 0);
        EXPECT_EQ(ORVBannerManager::getInstance()->getDownloadedList(), nullptr);
        EXPECT_EQ(banners().count("old"), 1u);
    }
}

TEST_F(Banners, BadListsAndFailedDownloadsKeepTheCachedState) {
    struct Case {
        std::string name;
        int status;
        std::string body;
    };
    // Version 9 is newer than the cached 3, so a body built from this list would be taken if its
    // damage or its status went unnoticed. A refusal can't be mistaken for an old version.
    const std::string good = newerList(9);
    // 200,000 open brackets: a parser that goes one call deeper for each bracket without a limit
    // could use up the stack.
    std::string deep(200000, '[');
    // Text that isn't JSON comes first, then valid JSON of the wrong shape, then good bodies with
    // an error status. A version has to be a whole number that fits: 9.5 isn't whole, and
    // 99999999999 is beyond the 2147483647 a 32-bit int can hold.
    std::vector<Case> cases = {
        {"not json", 200, "<html>banners</html>"},
        {"truncated", 200, good.substr(0, good.size() / 2)},
        {"empty", 200, ""},
        {"zero byte first", 200, std::string("\0", 1) + good},
        {"root is an array", 200, "[" + good + "]"},
        {"version is text", 200, "{\"version\":\"9\",\"banner_images\":{}}"},
        {"version is fractional", 200, "{\"version\":9.5,\"banner_images\":{}}"},
        {"version is too big", 200, "{\"version\":99999999999,\"banner_images\":{}}"},
        {"no version", 200, "{\"banner_images\":{}}"},
        {"images is an array", 200, "{\"version\":9,\"banner_images\":[]}"},
        {"no images", 200, "{\"version\":9}"},
        {"deeply nested", 200, deep},
        {"server error", 500, good},
        {"not found", 404, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ORVBannerManager::destroyInstance();
        writeCache(3);
        const std::string before = orvtest::readFile(cachePath());
        // Hits add up over the cases, as the server lives as long as the test. Waiting for a rise
        // above this count makes sure the request belongs to the current case.
        const int hitsBefore = site.server.hits(listPath);
        site.server.serve(listPath, c.status, c.body, "application/json");
        startRefresh();
        ASSERT_TRUE(orvtest::stepUntil(h, [&] { return site.server.hits(listPath) > hitsBefore; }));
        orvtest::settle(h);
        EXPECT_EQ(orvtest::readFile(cachePath()), before);
        EXPECT_EQ(orvtest::readFile(folder() + "old.jpg"), "old picture");
        EXPECT_EQ(site.server.hits("/pics/a.jpg"), 0);
        EXPECT_EQ(banners().count("old"), 1u);
    }
}

TEST_F(Banners, AHugeBodyOrADeadServerKeepTheCachedState) {
    // The HTTP client is shared, so its settings outlast this manager; the saved copy is put back
    // at the end for the tests that follow.
    const stage::HttpClient::Settings saved = stage::HttpClient::getInstance()->getSettings();
    stage::HttpClient::Settings small = saved;
    small.maxBodyBytes = 64 * 1024;
    stage::HttpClient::getInstance()->setSettings(small);
    writeCache(3);
    const std::string before = orvtest::readFile(cachePath());

    // The spaces after the list are legal JSON, so size is the sole reason to refuse it: 256 KiB
    // of padding against a limit of 64 KiB.
    site.server.serve(listPath, 200, newerList(9) + std::string(256 * 1024, ' '), "application/json");
    startRefresh();
    ASSERT_TRUE(orvtest::stepUntil(h, [&] { return site.server.hits(listPath) == 1; }));
    orvtest::settle(h);
    EXPECT_EQ(orvtest::readFile(cachePath()), before);

    ORVBannerManager::destroyInstance();
    orvtest::LoopbackSite::useDeadServer();
    startRefresh();
    orvtest::settle(h);
    EXPECT_EQ(orvtest::readFile(cachePath()), before);
    EXPECT_EQ(orvtest::readFile(folder() + "old.jpg"), "old picture");
    EXPECT_EQ(doneRuns, 0);
    stage::HttpClient::getInstance()->setSettings(saved);
}

TEST_F(Banners, UnsafeNamesAreNeverWrittenAndKeepTheCachedList) {
    writeCache(1);
    const std::string before = orvtest::readFile(cachePath());
    // Two entries share the plain name a.jpg; the other two try to leave the folder. From banners/
    // or banners.incoming/, ../escaped.jpg leads to escaped.jpg in the writable folder, and .. is
    // a directory, not a file.
    const std::string list =
        "{\"version\":2,\"banner_images\":{"
        "\"a\":" +
        entryJson("zandu1", true, "a.jpg", site.server.url("/pics/a.jpg"), "https://store.example/a") +
        ",\"a2\":" +
        entryJson("zandu5", true, "a.jpg", site.server.url("/pics/a.jpg"), "https://store.example/a2") +
        ",\"escape\":" + entryJson("zandu6", true, "../escaped.jpg", site.server.url("/pics/a.jpg"), "x") +
        ",\"dot\":" + entryJson("zandu7", true, "..", site.server.url("/pics/a.jpg"), "x") + "}}";
    site.server.serve(listPath, 200, list, "application/json");
    site.server.serve("/pics/a.jpg", 200, pictureA);
    startRefresh();
    // The searched text is also the beginning of "Saved -> a2", so the saves of a and a2 both
    // count towards the 2.
    ASSERT_TRUE(orvtest::stepUntil(h, [&] { return h.logs().count("Saved -> a") >= 2; }));
    orvtest::settle(h);
    const stage::ValueMap& pending = ORVBannerManager::getInstance()->getPending();
    // A pending entry keeps the refresh open, which is why the cache below is unchanged and the
    // completion hasn't run.
    EXPECT_EQ(pending.size(), 2u) << "the two unsafe names stay pending";
    EXPECT_EQ(pending.count("escape") + pending.count("dot"), 2u);
    EXPECT_FALSE(fs::exists(h.writablePath() + "escaped.jpg"));
    EXPECT_FALSE(fs::exists(folder() + "escaped.jpg"));
    EXPECT_EQ(orvtest::readFile(h.writablePath() + "banners.incoming/a.jpg"), pictureA)
        << "two entries with one file name leave a whole file";
    EXPECT_EQ(orvtest::readFile(cachePath()), before);
    EXPECT_EQ(doneRuns, 0);
}

// A list that is not what it should be, member by member, is a failed download.
TEST_F(Banners, AWronglyTypedOrUndecodableListIsAFailedDownload) {
    // A well-formed entry that goes along in each list. Its picture must stay unrequested, which
    // shows that one bad entry sinks the whole list instead of being passed over.
    const std::string a = entryJson("zandu1", true, "a.jpg", site.server.url("/pics/a.jpg"), "x");
    auto listWith = [&](const std::string& entry) {
        return "{\"version\":9,\"banner_images\":{\"a\":" + a + ",\"bad\":" + entry + "}}";
    };
    const std::string cases[] = {
        listWith("7"),
        listWith("{\"id\":5,\"for_android\":true,\"file_name\":\"n.jpg\",\"source\":\"s\",\"link\":\"l\"}"),
        listWith("{\"id\":\"zandu8\",\"for_android\":\"true\",\"file_name\":\"t.jpg\"}"),
        listWith("{\"id\":\"zandu8\",\"for_android\":true,\"file_name\":[\"t.jpg\"],\"source\":\"s\",\"link\":\"l\"}"),
        listWith("{\"id\":\"zandu8\",\"for_android\":true,\"file_name\":\"t.jpg\",\"link\":\"l\"}"),
        listWith("{\"id\":\"zandu3\",\"for_android\":false,\"link\":5}"),
        listWith(entryJson("zandu8", true, "caf\xe9.jpg", site.server.url("/pics/a.jpg"), "x")),
        listWith(entryJson("zandu8", true, "t.jpg", site.server.url("/pics/a.jpg"), "x\\u0000y")),
        "{\"version\":9,\"banner_images\":{\"\xff\":" + a + "}}",
    };
    site.server.serve("/pics/a.jpg", 200, pictureA);
    for (const std::string& body : cases) {
        SCOPED_TRACE(body);
        ORVBannerManager::destroyInstance();
        writeCache(3);
        const std::string before = orvtest::readFile(cachePath());
        const int hitsBefore = site.server.hits(listPath);
        site.server.serve(listPath, 200, body, "application/json");
        startRefresh();
        ASSERT_TRUE(orvtest::stepUntil(h, [&] { return site.server.hits(listPath) > hitsBefore; }));
        orvtest::settle(h);
        EXPECT_EQ(orvtest::readFile(cachePath()), before);
        EXPECT_EQ(site.server.hits("/pics/a.jpg"), 0);
        EXPECT_EQ(banners().count("old"), 1u);
        EXPECT_TRUE(h.logs().contains("the downloaded banner list is refused"));
        // Without this, the refusal logged for one case would satisfy the check in the next.
        h.logs().clear();
    }
}

TEST_F(Banners, ANewerListWithNothingForUsCompletesAtOnce) {
    writeCache(1);
    // The single entry is for another platform, so there is no picture to wait for and the list is
    // complete once parsed. Its version 4 is still stored, with no banners, and the rotation falls
    // back to the default one.
    site.server.serve(listPath, 200,
                      "{\"version\":4,\"banner_images\":{\"c\":" +
                          entryJson("zandu4", false, "c.jpg", site.server.url("/pics/c.jpg"), "x") + "}}",
                      "application/json");
    startRefresh();
    ASSERT_TRUE(orvtest::stepUntil(h, [&] { return doneRuns == 1; }));
    EXPECT_EQ(cachedFile().at("version").asInt(), 4);
    EXPECT_TRUE(cachedFile().at("banner_images").asValueMap().empty());
    auto shown = banners();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.begin()->first, "image_default");
}

TEST_F(Banners, AnEditedCacheCannotDeleteOutsideTheBannersFolder) {
    std::ofstream(h.writablePath() + "victim.txt") << "keep me";
    fs::create_directories(folder());
    // Seen from banners/, this name points to victim.txt in the writable folder, one level up.
    ValueMap entry{{"file_name", Value("../victim.txt")}, {"link", Value("x")}, {"source", Value("")}};
    ASSERT_TRUE(stage::FileUtils::getInstance()->writeValueMapToFile(
        {{"version", Value(1)}, {"banner_images", Value(ValueMap{{"evil", Value(entry)}})}}, cachePath()));
    site.server.serve(listPath, 200, newerList(2), "application/json");
    startRefresh();
    orvtest::settle(h);
    EXPECT_EQ(orvtest::readFile(h.writablePath() + "victim.txt"), "keep me");
}

TEST_F(Banners, AnUnreadableCacheIsReplacedByAnEmptyList) {
    // The first text isn't a property list; the second is one, but holds its version as a string
    // instead of an integer. Both are treated alike and replaced.
    for (const std::string& contents :
         {std::string("not a property list"),
          std::string("<?xml version=\"1.0\"?><plist><dict><key>version</key>"
                      "<string>3</string><key>banner_images</key><dict/></dict></plist>")}) {
        ORVBannerManager::destroyInstance();
        std::ofstream(cachePath(), std::ios::trunc) << contents;
        orvtest::LoopbackSite::useDeadServer();
        // Creating the manager is enough to replace the file; no refresh is started. The new list
        // has version 0, so a served list from version 1 upwards counts as newer.
        ORVBannerManager::getInstance();
        const ValueMap cached = cachedFile();
        ASSERT_EQ(cached.count("version"), 1u) << contents;
        EXPECT_EQ(cached.at("version").asInt(), 0);
        EXPECT_TRUE(cached.at("banner_images").asValueMap().empty());
    }
}

TEST(BannerModel, RotationDefaultBannerAndLinks) {
    Harness h;
    orvtest::BookFixture book(h);
    // The link suffix is static and stays set for the rest of the process once a list has been
    // parsed. The first half needs it empty, so the test is skipped if another one parsed a list
    // earlier.
    if (!ORVBannerModel::getLinkSuffix().empty())
        GTEST_SKIP() << "needs a process where no list was parsed yet";
    std::unique_ptr<ORVBannerModel> list(
        ORVBannerModel::createEmptyBanner(h.writablePath() + "b.plist", h.writablePath() + "banners/"));

    list->addImage("dev",
                   {{"file_name", Value("d.jpg")}, {"link", Value(sharedConstants.iosDeveloperPageLink)}});
    list->addImage("app", {{"file_name", Value("p.jpg")}, {"link", Value("https://store.example/p?x=1")}});
    std::map<std::string, std::string> links;
    while (list->hasNextImage()) {
        ORVBannerImageModel banner = list->nextImage();
        links[banner.key] = banner.getLink();
    }
    EXPECT_EQ(links["app"], "https://store.example/p?x=1")
        << "no suffix before a list was parsed in this run";

    // Parsed just for its side effect of setting the static suffix, so the result is deleted at
    // once; even an empty object is enough.
    delete ORVBannerModel::createBannerFromJson("{}");
    list->restartImageIterator();
    while (list->hasNextImage()) {
        ORVBannerImageModel banner = list->nextImage();
        links[banner.key] = banner.getLink();
    }
    EXPECT_EQ(links["app"], "https://store.example/p?x=1?pid=zandu3_Menu");
    EXPECT_EQ(links["dev"], sharedConstants.iosDeveloperPageLink);

    list->addDefaultImage();
    list->restartImageIterator();
    ORVBannerImageModel banner;
    while (list->hasNextImage()) {
        ORVBannerImageModel b = list->nextImage();
        if (b.key == "image_default") banner = b;
    }
    EXPECT_EQ(banner.getPath(), "Menu/imagen_menu_bannerdefault_ipad.jpg");
    EXPECT_EQ(banner.getLink(), sharedConstants.androidDeveloperPageLink);

    list->nextImage();
    ASSERT_TRUE(list->writeToPlist(h.writablePath() + "b.plist"));
    // Three banners were in the list, dev, app and the default; the write leaves dev and app.
    EXPECT_EQ(list->getImagesAmount(), 2u) << "writing drops the default banner, in memory too";
    EXPECT_TRUE(list->hasNextImage()) << "and the rotation starts again";
    const ValueMap written =
        stage::FileUtils::getInstance()->getValueMapFromFile(h.writablePath() + "b.plist");
    EXPECT_EQ(written.at("banner_images").asValueMap().count("image_default"), 0u);
}
