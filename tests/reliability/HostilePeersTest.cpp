// Hostile peers: the banner list, the campaign description and the pictures answered with slow
// drips, endless or oversized bodies, undecodable or hostile documents, redirects away, header
// floods and connections that close at every byte. Each time the book keeps its frame rate, writes
// nothing outside its writable folder, keeps its cached state, and every transfer ends within the
// configured time; a valid answer afterwards updates the cache.
#include "../ORV/Fixtures/BookFixture.h"
#include "HostilePeer.h"
#include "Managers/ORVBannerManager.h"
#include "Managers/ORVInAppCampaignManager.h"
#include "Utils/ORVConfig.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"
#include "stage/network/HttpClient.h"
#include "stage/nodes/Sprite.h"
#include "stage/testing/Harness.h"
#include "stage/testing/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace stage;
namespace fs = std::filesystem;
using orvtest::HostilePeer;

namespace {

// The client's limit for one whole transfer. The waits and bounds below are derived from it, so
// they move along when it changes.
constexpr long TOTAL_TIMEOUT_MS = 1500;
const std::string listPath = "/banners_inApp/banners.json";
const std::string descriptionPath = "/campaigns_inApp/00.campaign_android.json";

// Gives an empty string for a file that cannot be opened, so a missing file fails a comparison
// with expected content instead of throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The arguments go into the JSON unescaped. Hostile names rely on this: a caller that wants a
// backslash in the decoded name must pass the JSON escape for it.
std::string entry(const std::string& id, const std::string& file, const std::string& source) {
    return "{\"id\":\"" + id + "\",\"for_android\":true,\"file_name\":\"" + file + "\",\"source\":\"" + source +
           "\",\"link\":\"https://store.example/" + id + "\"}";
}

// What one scenario cost the main thread and the transfer.
struct Transfer {
    // The longest single h.step(); the short sleeps between frames are not counted.
    double longestFrameMs = 0;
    double seconds = 0;
};

// Gives each test its own peer, harness and book, with the site root pointing at the peer and
// short client limits. A typical round writes a known cache, sets a hostile answer, refreshes,
// checks that the cache is untouched, then serves a valid list to show that the client still
// works.
class HostilePeers : public ::testing::Test {
protected:
    void SetUp() override {
        ORVConfig::setOverride("siteRoot", peer.url("/"));
        HttpClient::Settings settings = HttpClient::getInstance()->getSettings();
        settings.connectTimeoutMs = 1000;
        settings.totalTimeoutMs = TOTAL_TIMEOUT_MS;
        // The cap is 1 MiB; the oversized answers below carry 3 MiB.
        settings.maxBodyBytes = 1024 * 1024;
        HttpClient::getInstance()->setSettings(settings);
        // Names a hostile list may try to write to, outside the writable folder.
        outside = {fs::path(h.writablePath()).parent_path().parent_path() / ("escape-" + std::to_string(::getpid()) + ".jpg"),
                   fs::path("/orv-hostile-" + std::to_string(::getpid()) + ".jpg")};
    }
    void TearDown() override {
        // The managers and the client are singletons that would outlive the test, so they go here
        // and the next test starts with new ones under its own settings.
        ORVBannerManager::destroyInstance();
        ORVInAppCampaignManager::destroyInstance();
        HttpClient::destroyInstance();
        ORVConfig::clearOverrides();
        for (const fs::path& p : outside)
            EXPECT_FALSE(fs::exists(p)) << p << " was written";
    }

    std::string cachePath() const { return h.writablePath() + "banners.plist"; }
    std::string folder() const { return h.writablePath() + "banners/"; }

    // The cached list of version 3 with the picture "old.jpg".
    void writeCache() {
        // The folder must exist first, as ofstream does not create directories. The temporary
        // stream below closes at the end of its statement, so the picture is on disk before
        // anything reads it.
        fs::create_directories(folder());
        std::ofstream(folder() + "old.jpg") << "old picture";
        ValueMap old{{"file_name", Value("old.jpg")}, {"source", Value("")}, {"link", Value("https://store.example/old")}};
        ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(
            {{"version", Value(3)}, {"banner_images", Value(ValueMap{{"old", Value(old)}})}}, cachePath()));
        // Read back from disk rather than built by hand, so cacheKept() compares the exact bytes
        // that the writer produced.
        cacheBefore = readFile(cachePath());
    }
    // Compares content only: a rewrite with identical bytes still counts as kept.
    bool cacheKept() const {
        return readFile(cachePath()) == cacheBefore && readFile(folder() + "old.jpg") == "old picture";
    }
    // Looks at the file, not at the manager, so it shows what was really stored. The file must
    // hold a version, so call it after writeCache().
    int cachedVersion() const {
        return FileUtils::getInstance()->getValueMapFromFile(cachePath()).at("version").asInt();
    }

    // Steps frames (with a little real time) until `done`, or until well past the time-out.
    Transfer stepUntil(const std::function<bool()>& done) {
        Transfer run;
        const auto start = std::chrono::steady_clock::now();
        // With 1500 ms this is 6500 ms. Running into the limit is not reported here; callers must
        // check their condition afterwards.
        const auto limit = start + std::chrono::milliseconds(TOTAL_TIMEOUT_MS * 3 + 2000);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            const auto before = std::chrono::steady_clock::now();
            h.step();
            // Only the step is timed. A main thread that blocks on the network shows up here as
            // one long frame.
            run.longestFrameMs = std::max(
                run.longestFrameMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return run;
    }
    bool settled() const { return HttpClient::getInstance()->getPendingRequestCount() == 0; }
    // A whole refresh as the page manager starts it, until no request is left.
    Transfer refreshBanners() {
        // A new manager for each refresh, so nothing held in memory by the previous one can hide
        // what the cache file says.
        ORVBannerManager::destroyInstance();
        ORVBannerManager::getInstance()->comparePlistToJsonAsync([] {});
        // One frame before the first settled() check: a pending count that is still zero would end
        // the wait at once.
        h.step();
        Transfer run = stepUntil([this] { return settled(); });
        // Picture writes report on the main thread a few frames later.
        for (int i = 0; i < 10; ++i) {
            h.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The timings were taken before the ten extra frames, so those do not count against the
        // bounds.
        return run;
    }
    // The time bound is 1.5 * 2 + 1.5 = 4.5 s, which leaves room for a list and then a picture
    // that both use their full time. It lies below the 6.5 s limit of stepUntil(), so a wait that
    // ran into that limit fails here too.
    void expectBounded(const Transfer& run, const std::string& what) {
        EXPECT_LT(run.longestFrameMs, 250) << what << ": a frame waited for the download";
        EXPECT_LT(run.seconds, TOTAL_TIMEOUT_MS / 1000.0 * 2 + 1.5) << what << ": the transfer outlived its time-out";
        EXPECT_TRUE(settled()) << what;
    }

    // A newer valid list whose pictures the peer serves.
    void serveValidList(int version) {
        // The picture is set before the list that names it, so a client that has the list never
        // meets a 404 for it.
        peer.answer("/pics/new.jpg", "new picture");
        peer.answer(listPath, "{\"version\":" + std::to_string(version) + ",\"banner_images\":{\"new\":" +
                                  entry("zandu1", "new.jpg", peer.url("/pics/new.jpg")) + "}}");
    }
    // Version 50 is above the 3 of writeCache() and the 9 of the hostile lists, so it counts as
    // newer whatever the round before left behind. It replaces the cache, so a following round
    // must call writeCache() again.
    void expectUpdatedByAValidAnswer(const std::string& what) {
        serveValidList(50);
        refreshBanners();
        // The pictures' writes report on the main thread when their workers are done.
        stepUntil([this] { return cachedVersion() == 50; });
        EXPECT_EQ(cachedVersion(), 50) << what;
        EXPECT_EQ(readFile(folder() + "new.jpg"), "new picture") << what;
    }

    // The order of these members matters: book is built from h, so h comes first. Members are
    // destroyed in reverse, so the peer stops and waits for its connection threads while h and
    // book still exist.
    stage::testing::Harness h;
    orvtest::BookFixture book{h};
    HostilePeer peer;
    // The bytes of banners.plist as writeCache() left them.
    std::string cacheBefore;
    // Files that must not exist when the test ends: one beside the writable folder, one in the
    // root directory. The hostile lists use them by index, so keep their order.
    std::vector<fs::path> outside;
};

// A well-formed answer is what every transport attack below cuts, slows or floods.
std::string validList(const HostilePeer& peer) {
    // Version 9 is newer than the cached 3, so a client that wrongly accepts a damaged answer
    // changes the cache and is noticed. The test has to serve /pics/a.jpg itself.
    return "{\"version\":9,\"banner_images\":{\"a\":" + entry("zandu1", "a.jpg", peer.url("/pics/a.jpg")) + "}}";
}

} // namespace

// Every case goes through the same round: cache version 3, the attack, the bounds, then a valid
// version 50. That last step shows that the attack left no client state that blocks later
// downloads.
TEST_F(HostilePeers, TransportAttacksOnTheBannerListKeepTheCache) {
    const std::string list = validList(peer);
    const std::string whole = HostilePeer::response(list);
    std::string headerFlood;
    // Each line is 52 bytes plus the digits of its number, so the flood comes to about 559 kB of
    // headers before the small body.
    for (int i = 0; i < 10000; ++i)
        headerFlood += "X-Flood-" + std::to_string(i) + ": " + std::string(40, 'f') + "\r\n";
    struct Case {
        std::string name;
        HostilePeer::Behaviour behaviour;
    };
    const Case cases[] = {
        {"a drip of one byte a second",
         [whole](HostilePeer& p, int s) {
             // One byte goes out at 0 s and the next at 1 s, so the 1500 ms limit passes after two
             // bytes. Data keeps arriving, so a limit on idle time alone would not end this
             // transfer.
             for (char c : whole)
                 if (!p.send(s, std::string(1, c))) return;
                 else p.pause(1000);
         }},
        {"an endless body",
         [](HostilePeer& p, int s) {
             if (!p.send(s, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n")) return;
             // 4000 is hexadecimal, so each chunk carries 16384 bytes and 64 of them reach the 1
             // MiB cap. The closing zero-length chunk is never sent; the loop ends when a send
             // fails or the peer stops.
             const std::string chunk = "4000\r\n" + std::string(0x4000, '[') + "\r\n";
             while (p.send(s, chunk))
                 p.pause(1);
         }},
        {"a body past the cap", [list](HostilePeer& p, int s) {
             // Trailing spaces leave the JSON valid and the length is truthful, so only the size
             // cap can make the client refuse this answer.
             p.send(s, HostilePeer::response(list + std::string(3 * 1024 * 1024, ' ')));
         }},
        {"a length it never sends", [list](HostilePeer& p, int s) {
             // The head promises 500000 bytes but only the list follows. The connection then stays
             // open for 4500 ms, three times the client's limit, so the client has to give up by
             // itself and cannot count on a hang-up.
             p.send(s, "HTTP/1.1 200 OK\r\nContent-Length: 500000\r\nConnection: close\r\n\r\n" + list);
             p.pause(TOTAL_TIMEOUT_MS * 3);
         }},
        {"a redirect to a file", [](HostilePeer& p, int s) {
             // Following this would turn a web download into a read of a local file.
             p.send(s, "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
         }},
        {"a redirect to another port", [](HostilePeer& p, int s) {
             p.send(s, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" +
                           std::to_string(stage::testing::LoopbackServer::closedPort()) +
                           "/banners.json\r\nContent-Length: 0\r\n\r\n");
         }},
        {"ten thousand header lines", [list, headerFlood](HostilePeer& p, int s) {
             p.send(s, HostilePeer::response(list, 200, headerFlood));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in every round, since the valid answer at the end of the previous one left
        // version 50 in the cache.
        writeCache();
        peer.on(listPath, c.behaviour);
        peer.answer("/pics/a.jpg", "picture a");
        const Transfer run = refreshBanners();
        expectBounded(run, c.name);
        // A flood of header lines that the client takes is a valid answer; the rest fail.
        if (c.name == "ten thousand header lines" && !cacheKept())
            EXPECT_EQ(cachedVersion(), 9);
        else
            EXPECT_TRUE(cacheKept());
        expectUpdatedByAValidAnswer(c.name);
    }
}

// The cache is written once, before the loop, so the cuts add up: a change made by any of them is
// still seen in the next check.
TEST_F(HostilePeers, AnswersCutAtEveryByteKeepTheCache) {
    writeCache();
    const std::string whole = HostilePeer::response(validList(peer));
    peer.answer("/pics/a.jpg", "picture a");
    std::size_t cut = 0;
    // Both variables are captured by reference, so this one behaviour sends a longer prefix each
    // time the loop raises cut. The loop changes cut only after refreshBanners() has returned.
    peer.on(listPath, [&whole, &cut](HostilePeer& p, int s) { p.send(s, whole.substr(0, cut)); });
    // The loop stops with cut equal to whole.size(), so the refresh after it sends the complete
    // answer without setting a new behaviour.
    for (cut = 0; cut < whole.size(); ++cut) {
        const Transfer run = refreshBanners();
        EXPECT_LT(run.longestFrameMs, 250);
        // ASSERT rather than EXPECT: once the cache has changed, every later cut would fail as
        // well.
        ASSERT_TRUE(cacheKept()) << "cut after " << cut << " of " << whole.size() << " bytes";
    }
    // The whole answer is taken.
    refreshBanners();
    stepUntil([this] { return cachedVersion() == 9; });
    EXPECT_EQ(cachedVersion(), 9);
    EXPECT_EQ(readFile(folder() + "a.jpg"), "picture a");
}

TEST_F(HostilePeers, HostileListsKeepTheCacheAndWriteNothingOutside) {
    // The name "../../" plus this file's name, taken from the banners folder, leads to the parent
    // of the writable folder. For a writable folder /x/w/ that is /x/w/banners/../../f, which is
    // /x/f, the path TearDown() checks.
    const std::string escape = outside[0].string();
    const std::string absolute = outside[1].string();
    const std::string source = peer.url("/pics/a.jpg");
    // Wraps raw text as the only banner of a version 9 list, so the entry is the sole thing wrong
    // with the document.
    auto oneEntry = [&](const std::string& value) { return "{\"version\":9,\"banner_images\":{\"a\":" + value + "}}"; };
    // Each body is refused for its own reason. For example 1e400 is beyond the largest double,
    // about 1.8e308, and -9223372036854775809 is one below the smallest 64-bit integer. The nested
    // cases go 100000 levels deep, enough to exhaust the stack of a parser that recurses without a
    // limit.
    const std::string cases[] = {
        // not UTF-8, deeply nested, numbers past every range
        oneEntry(entry("zandu1", "caf\xe9.jpg", source)),
        std::string(100000, '[') + std::string(100000, ']'),
        "{\"version\":" + std::string(100000, '{') + "}",
        "{\"version\":1e400,\"banner_images\":{}}",
        "{\"version\":99999999999999999999999,\"banner_images\":{}}",
        "{\"version\":-9223372036854775809,\"banner_images\":{}}",
        // wrong types in every member
        "{\"version\":\"9\",\"banner_images\":{}}",
        "{\"version\":9,\"banner_images\":[]}",
        oneEntry("[]"),
        oneEntry("{\"id\":1,\"for_android\":true,\"file_name\":\"a.jpg\",\"source\":\"" + source + "\",\"link\":\"l\"}"),
        oneEntry("{\"id\":\"z\",\"for_android\":1,\"file_name\":\"a.jpg\",\"source\":\"" + source + "\",\"link\":\"l\"}"),
        oneEntry("{\"id\":\"z\",\"for_android\":true,\"file_name\":{},\"source\":\"" + source + "\",\"link\":\"l\"}"),
        oneEntry("{\"id\":\"z\",\"for_android\":true,\"file_name\":\"a.jpg\",\"source\":7,\"link\":\"l\"}"),
        oneEntry("{\"id\":\"z\",\"for_android\":true,\"file_name\":\"a.jpg\",\"source\":\"" + source + "\",\"link\":null}"),
        // picture names that would leave the banners folder
        oneEntry(entry("zandu1", "../../" + fs::path(escape).filename().string(), source)),
        oneEntry(entry("zandu1", absolute, source)),
        oneEntry(entry("zandu1", "..", source)),
        oneEntry(entry("zandu1", "sub/a.jpg", source)),
        oneEntry(entry("zandu1", "a\\\\..\\\\b.jpg", source)),
    };
    // The picture is available in every round, so a kept cache is due to the list and not to a
    // failed picture download.
    peer.answer("/pics/a.jpg", "picture a");
    for (const std::string& body : cases) {
        // The longest bodies have 200000 characters, so the trace shows only the start.
        SCOPED_TRACE(body.substr(0, 160));
        writeCache();
        peer.answer(listPath, body);
        expectBounded(refreshBanners(), "a hostile list");
        EXPECT_TRUE(cacheKept());
        expectUpdatedByAValidAnswer("after a hostile list");
    }
}

// Here the list is valid each time and only its picture is hostile, so the cases show that a list
// is stored only when its picture has arrived. The PNG header below is built with an explicit
// length because it contains zero bytes, at which a plain C string would end.
TEST_F(HostilePeers, HostilePicturesKeepTheCache) {
    // A PNG header asking for 100000 x 100000 pixels, nothing behind it.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0\0\0\0\0", 33);
    struct Case {
        std::string name;
        HostilePeer::Behaviour behaviour;
        // True when the download itself succeeds although the bytes are no usable picture. The
        // list is then stored, and the refusal comes only when the picture is shown.
        bool completes;
    };
    const Case cases[] = {
        {"a drip", [](HostilePeer& p, int s) {
             const std::string whole = HostilePeer::response("picture a");
             for (char c : whole)
                 if (!p.send(s, std::string(1, c))) return;
                 else p.pause(1000);
         }, false},
        {"an endless picture", [](HostilePeer& p, int s) {
             if (!p.send(s, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n")) return;
             const std::string chunk = "4000\r\n" + std::string(0x4000, 'x') + "\r\n";
             while (p.send(s, chunk))
                 p.pause(1);
         }, false},
        {"a picture past the cap", [](HostilePeer& p, int s) {
             p.send(s, HostilePeer::response(std::string(3 * 1024 * 1024, 'x')));
         }, false},
        {"a cut picture", [](HostilePeer& p, int s) {
             // The head announces 4096 bytes, but the answer is cut to 1000 bytes including the
             // head and the peer then closes, so the client must notice the short body.
             p.send(s, HostilePeer::response(std::string(4096, 'x')).substr(0, 1000));
         }, false},
        {"a picture that claims 100000 x 100000", [huge](HostilePeer& p, int s) { p.send(s, HostilePeer::response(huge)); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeCache();
        peer.answer(listPath, validList(peer));
        peer.on("/pics/a.jpg", c.behaviour);
        expectBounded(refreshBanners(), c.name);
        // A failed picture must leave the old list in place too; otherwise the cache would name a
        // file that was never saved.
        if (!c.completes) {
            EXPECT_TRUE(cacheKept());
            expectUpdatedByAValidAnswer(c.name);
            continue;
        }
        // Saved as downloaded: showing it is refused at the size check, and the menu goes on.
        stepUntil([this] { return cachedVersion() == 9; });
        EXPECT_EQ(cachedVersion(), 9);
        // The dimensions in the header must be refused before memory is reserved: 100000 x 100000
        // pixels at 4 bytes each would be 40 GB. The result is null and a log line, not a crash.
        EXPECT_EQ(Sprite::create(folder() + "a.jpg"), nullptr);
        EXPECT_TRUE(h.logs().contains("cannot decode \"" + folder() + "a.jpg\""));
    }
}

// The campaign counterpart of the banner tests. The stored decision lives in UserDefault instead
// of a plist, so each case compares those keys and also checks that no campaign picture was saved.
TEST_F(HostilePeers, HostileCampaignsKeepTheStoredDecision) {
    UserDefault* stored = UserDefault::getInstance();
    auto storeHeld = [&] {
        stored->setStringForKey("campaign name", "spring");
        stored->setIntegerForKey("campaign version", 1);
        stored->setBoolForKey("can show campaign", true);
    };
    // Name and version both differ from those in the valid description (autumn, 7), so taking over
    // either one is noticed.
    auto kept = [&] {
        return stored->getStringForKey("campaign name") == "spring" && stored->getIntegerForKey("campaign version") == 1;
    };
    // The campaign name and the language reappear in the picture path served further down,
    // autumn/autumn_ipad_en.jpg; change them together.
    const std::string valid = "{\"campaign_name\":\"autumn\",\"version\":7,\"active\":true,\"link\":\"https://promo.example/a\","
                              "\"excluded_apps\":[],\"languages\":[\"en\"]}";
    const std::string whole = HostilePeer::response(valid);
    struct Case {
        std::string name;
        HostilePeer::Behaviour behaviour;
    };
    // A vector, because the cut answers are appended below. Those lambdas capture cut by value, so
    // each case keeps its own length.
    std::vector<Case> cases = {
        {"a drip", [whole](HostilePeer& p, int s) {
             for (char c : whole)
                 if (!p.send(s, std::string(1, c))) return;
                 else p.pause(1000);
         }},
        {"an endless body", [](HostilePeer& p, int s) {
             if (!p.send(s, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n")) return;
             const std::string chunk = "4000\r\n" + std::string(0x4000, '{') + "\r\n";
             while (p.send(s, chunk))
                 p.pause(1);
         }},
        {"not UTF-8", [](HostilePeer& p, int s) {
             p.send(s, HostilePeer::response("{\"campaign_name\":\"\xff\xfe\",\"version\":7,\"active\":true,\"link\":\"x\"}"));
         }},
        {"nested 100000 deep", [](HostilePeer& p, int s) { p.send(s, HostilePeer::response(std::string(100000, '['))); }},
        {"numbers past every range", [](HostilePeer& p, int s) {
             p.send(s, HostilePeer::response("{\"campaign_name\":\"autumn\",\"version\":1e400,\"active\":true,\"link\":\"x\"}"));
         }},
        {"wrong types", [](HostilePeer& p, int s) {
             p.send(s, HostilePeer::response("{\"campaign_name\":[],\"version\":{},\"active\":\"yes\",\"link\":5,"
                                             "\"excluded_apps\":\"all\",\"languages\":7}"));
         }},
        {"a redirect to a file", [](HostilePeer& p, int s) {
             p.send(s, "HTTP/1.1 301 Moved\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
         }},
    };
    // And the answer cut at every 16th byte.
    for (std::size_t cut = 0; cut < whole.size(); cut += 16)
        cases.push_back({"cut after " + std::to_string(cut),
                         [whole, cut](HostilePeer& p, int s) { p.send(s, whole.substr(0, cut)); }});
    // Served from the start, so a missing campaign_image.jpg after a hostile case means that the
    // description was refused, not that the picture was unavailable.
    peer.answer("/campaigns_inApp/autumn/autumn_ipad_en.jpg", "campaign picture");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old manager goes before the held values are stored, so the new one starts from
        // exactly these and nothing from the previous case writes over them.
        ORVInAppCampaignManager::destroyInstance();
        storeHeld();
        peer.on(descriptionPath, c.behaviour);
        ORVInAppCampaignManager::getInstance()->start(book.get());
        h.step();
        expectBounded(stepUntil([this] { return settled(); }), c.name);
        EXPECT_TRUE(kept());
        EXPECT_FALSE(fs::exists(h.writablePath() + "campaign/campaign_image.jpg"));
    }
    // A valid description afterwards: the new campaign is fetched and held.
    ORVInAppCampaignManager::destroyInstance();
    peer.answer(descriptionPath, valid);
    ORVInAppCampaignManager::getInstance()->start(book.get());
    // The version and the picture are checked as soon as the name has changed, so both must be in
    // place by the time the new name is stored.
    stepUntil([&] { return stored->getStringForKey("campaign name") == "autumn"; });
    EXPECT_EQ(stored->getIntegerForKey("campaign version"), 7);
    EXPECT_EQ(readFile(h.writablePath() + "campaign/campaign_image.jpg"), "campaign picture");
}
