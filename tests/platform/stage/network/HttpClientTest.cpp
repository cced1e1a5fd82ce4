/*
 * Sends real transfers from HttpClient to a loopback server in the test process and checks what
 * the callbacks report. A test registers replies on the server, sends requests, and then steps the
 * harness until record() has copied enough responses into received. Transfers progress in real
 * time while callbacks wait for a frame, so a test that sends without stepping sees nothing
 * arrive. Where several requests run together their completion order is not fixed, so results are
 * told apart by tag. The client is a singleton, so its settings and unfinished requests would leak
 * into the next test without TearDown().
 */
#include "stage/network/HttpClient.h"
#include "stage/core/Director.h"
#include "stage/network/HttpRequest.h"
#include "stage/network/HttpResponse.h"
#include "stage/testing/Harness.h"
#include "stage/testing/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace stage;
using stage::testing::Harness;
using stage::testing::LoopbackReply;
using stage::testing::LoopbackServer;

namespace {

// What a callback saw, copied so that a test can assert on it after the callback has returned. The
// code starts at -1 because 0 is a real result here: it is what a transfer without an HTTP status
// reports.
struct Received {
    std::string tag;
    bool succeed = false;
    long code = -1;
    std::string body;
    std::string error;
    bool onMainThread = false;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both timeouts are shorter than the 10 seconds stepUntil() waits by default, so a hanging
        // transfer comes back as a failed response with a reason instead of a bare wait that ran
        // out.
        HttpClient::Settings settings;
        settings.connectTimeoutMs = 2000;
        settings.totalTimeoutMs = 5000;
        HttpClient::getInstance()->setSettings(settings);
    }
    // Runs before the fixture's members are destroyed. The callbacks capture this and write to
    // received, so the client has to go first.
    void TearDown() override { HttpClient::destroyInstance(); }

    void get(const std::string& url, const std::string& tag,
             HttpRequest::Type type = HttpRequest::Type::GET) {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setTag(tag);
        request->setRequestType(type);
        request->setResponseCallback([this](HttpClient*, HttpResponse* response) { record(response); });
        HttpClient::getInstance()->send(request);
        // Gives up the reference from new. The client must hold its own until delivery, because
        // record() later reads the tag through the response.
        request->release();
    }

    void record(HttpResponse* response) {
        Received r;
        r.tag = response->getHttpRequest()->getTag();
        r.succeed = response->isSucceed();
        r.code = response->getResponseCode();
        // Copied by range, not as a C string, so zero bytes inside the body survive.
        r.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        r.error = response->getErrorBuffer();
        r.onMainThread = std::this_thread::get_id() == mainThread;
        received.push_back(r);
    }

    // Transfers run in real time; frames deliver what has finished.
    bool stepUntil(std::size_t count, double seconds = 10.0) {
        // A steady clock keeps the limit right if the system time is changed during a run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The count is a minimum: one frame may deliver several responses, so received can end up
        // longer than asked. If enough have arrived already, no frame is stepped.
        while (received.size() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Gives the transfers real time to progress; otherwise the loop would burn through
            // frames faster than the network can answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            harness.step(1);
        }
        return true;
    }

    Harness harness;
    LoopbackServer server;
    std::vector<Received> received;
    // Taken when the fixture is constructed, on the thread that also runs the test body and steps
    // the frames.
    std::thread::id mainThread = std::this_thread::get_id();
};

// Builds 4 x 256 = 1024 bytes holding each byte value four times. The first byte is zero, so code
// that treated the body as a C string would deliver length 0, and line-end or text conversion
// would change the content.
std::string everyByte() {
    std::string bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<char>(b));
    return bytes;
}

TEST_F(HttpClientTest, BinaryBodyArrivesWhole) {
    ASSERT_TRUE(server.isRunning());
    const std::string bytes = everyByte();
    server.serve("/picture.jpg", 200, bytes, "image/jpeg");

    get(server.url("/picture.jpg"), "banner_1");
    ASSERT_TRUE(stepUntil(1));
    const Received& r = received[0];
    EXPECT_TRUE(r.succeed);
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.tag, "banner_1");
    EXPECT_EQ(r.body.size(), bytes.size());
    EXPECT_EQ(r.body, bytes);
    EXPECT_TRUE(r.error.empty());
    EXPECT_TRUE(r.onMainThread);
}

TEST_F(HttpClientTest, FailuresAreResponsesWithTheirReason) {
    server.serve("/missing.json", 404, "gone", "text/plain");
    server.serve("/broken", 500, "oops", "text/plain");
    server.stall("/never");
    // Replaces the 5000 from SetUp() so that the stalled path gives up soon, well inside the wait
    // for all six responses.
    HttpClient::getInstance()->setTimeoutForTotal(300);

    get(server.url("/missing.json"), "404");
    get(server.url("/broken"), "500");
    get("http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x", "refused");
    get(server.url("/never"), "timeout");
    get("file:///etc/passwd", "file");
    get("not an address", "garbage");
    ASSERT_TRUE(stepUntil(6));

    // Two kinds of failure meet here. The 404 and 500 replies are complete HTTP exchanges and keep
    // their status, while the other four never got a status and report code 0 with an empty body.
    // Each kind must still reach the callback with an error text.
    for (const Received& r : received) {
        SCOPED_TRACE(r.tag);
        EXPECT_FALSE(r.succeed);
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(r.onMainThread);
        if (r.tag == "404") {
            EXPECT_EQ(r.code, 404);
        } else if (r.tag == "500") {
            EXPECT_EQ(r.code, 500);
        } else {
            EXPECT_EQ(r.code, 0);
            EXPECT_TRUE(r.body.empty());
        }
    }
}

TEST_F(HttpClientTest, FollowsRedirectsUpToTheLimit) {
    server.serve("/new.json", 200, "{\"version\":2}", "application/json");
    server.redirect("/old.json", server.url("/new.json"));
    // Points at itself, so the redirect limit is what ends this request.
    server.redirect("/loop", server.url("/loop"));
    // A server may not point a download at a local file.
    server.redirect("/tofile", "file:///etc/passwd");

    get(server.url("/old.json"), "moved");
    get(server.url("/loop"), "loop");
    get(server.url("/tofile"), "file");
    ASSERT_TRUE(stepUntil(3));
    for (const Received& r : received) {
        if (r.tag == "moved") {
            EXPECT_TRUE(r.succeed);
            EXPECT_EQ(r.code, 200);
            EXPECT_EQ(r.body, "{\"version\":2}");
        } else {
            SCOPED_TRACE(r.tag);
            EXPECT_FALSE(r.succeed);
            EXPECT_TRUE(r.body.empty());
            EXPECT_FALSE(r.error.empty());
        }
    }
    // One hit shows that the redirect was followed to its target and that the target was fetched
    // once.
    EXPECT_EQ(server.hits("/new.json"), 1);
    // The first request plus one for each redirect followed: a limit of 5 would allow at most 6
    // hits. The bound is an upper one, so a client that stops sooner passes too.
    EXPECT_LE(server.hits("/loop"), 1 + HttpClient::getInstance()->getSettings().maxRedirects);
}

TEST_F(HttpClientTest, UntrustedCertificateIsRefused) {
    // A second server beside the fixture's plain one; the client has been given nothing that would
    // make it accept this server's certificate.
    LoopbackServer tls(LoopbackServer::Scheme::Https);
    ASSERT_TRUE(tls.isRunning());
    tls.serve("/banners.json", 200, "{}", "application/json");

    get(tls.url("/banners.json"), "tls");
    ASSERT_TRUE(stepUntil(1));
    EXPECT_FALSE(received[0].succeed);
    // The refusal comes before any HTTP exchange, so there is no status, although the server has a
    // 200 ready.
    EXPECT_EQ(received[0].code, 0);
    EXPECT_TRUE(received[0].body.empty());
    // Checks the reason as well, since a refused connection or a timeout would also give code 0
    // and an empty body.
    EXPECT_NE(received[0].error.find("certificate"), std::string::npos) << received[0].error;
}

TEST_F(HttpClientTest, BodyOverTheLimitFailsAndKeepsNothing) {
    // Starts from the current settings so that the timeouts from SetUp() stay in force and just
    // the body limit changes.
    HttpClient::Settings settings = HttpClient::getInstance()->getSettings();
    settings.maxBodyBytes = 1000;
    HttpClient::getInstance()->setSettings(settings);
    // Announced length, and a compressible text whose transfer is small but decodes large.
    server.serve("/big.bin", 200, std::string(5000, 'x'), "application/octet-stream");
    server.serve("/big.txt", 200, std::string(200000, 'a'), "text/plain");
    // Exactly at the limit of 1000 bytes, which must still pass: the limit is inclusive.
    server.serve("/fits.bin", 200, std::string(1000, 'y'), "application/octet-stream");

    get(server.url("/big.bin"), "bin");
    get(server.url("/big.txt"), "txt");
    get(server.url("/fits.bin"), "fits");
    ASSERT_TRUE(stepUntil(3));
    for (const Received& r : received) {
        SCOPED_TRACE(r.tag);
        if (r.tag == "fits") {
            EXPECT_TRUE(r.succeed);
            EXPECT_EQ(r.body.size(), 1000u);
        } else {
            EXPECT_FALSE(r.succeed);
            EXPECT_TRUE(r.body.empty());
            EXPECT_NE(r.error.find("larger than 1000 bytes"), std::string::npos) << r.error;
        }
    }
}

TEST_F(HttpClientTest, ManyRequestsInFlightAllArriveOnTheMainThread) {
    server.handle("/slow", [](const stage::testing::LoopbackRequest& request) {
        // Keeps each reply busy for a moment so that requests pile up. Even one after another, 40
        // replies would sleep about 0.4 seconds, far below the 20 seconds allowed.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        LoopbackReply reply;
        reply.body = request.path;
        return reply;
    });
    constexpr int count = 40;
    for (int i = 0; i < count; ++i)
        get(server.url("/slow"), "r" + std::to_string(i));
    // No frame has run since sending, so all 40 must count as pending, including those whose
    // transfer has already finished but is not delivered.
    EXPECT_EQ(HttpClient::getInstance()->getPendingRequestCount(), static_cast<std::size_t>(count));
    ASSERT_TRUE(stepUntil(count, 20.0));

    // Counting to 40 would not notice one response delivered twice and another lost. Marking each
    // index does: tag "r17" sets entry 17, and a gap shows up in the loop below.
    std::vector<bool> seen(count, false);
    for (const Received& r : received) {
        EXPECT_TRUE(r.succeed);
        EXPECT_TRUE(r.onMainThread);
        seen[std::stoi(r.tag.substr(1))] = true;
    }
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(seen[i]) << i;
    EXPECT_EQ(HttpClient::getInstance()->getPendingRequestCount(), 0u);
}

TEST_F(HttpClientTest, DeliveredOnlyByAFrame) {
    server.serve("/a", 200, "a");
    get(server.url("/a"), "a");
    // Finished or not, nothing runs outside a frame.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits without stepping until the server has seen the request. If that never happens the loop
    // ends after 5 seconds and stepUntil() decides the result.
    while (server.hits("/a") == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Leaves time for the reply to travel back, so that the empty check below meets a response
    // that is most likely ready.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(stepUntil(1));
    // Further frames must not deliver the same response again.
    harness.step(5);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(HttpClientTest, PostSendsBodyAndHeaders) {
    server.serve("/post", 201, "made");
    auto* request = new HttpRequest();
    request->setUrl(server.url("/post"));
    request->setRequestType(HttpRequest::Type::POST);
    // The third entry carries a line break that would smuggle in a second header. The checks at
    // the end expect the whole entry to be dropped, with neither X-Split nor X-Injected reaching
    // the server.
    request->setHeaders(
        {"X-Book: orv", "Content-Type: application/octet-stream", "X-Split: a\r\nX-Injected: b"});
    // The zero in the middle makes the explicit length matter: all 3 bytes must arrive, where a
    // string length would stop at 1.
    const char payload[] = {'p', '\0', 'q'};
    request->setRequestData(payload, sizeof(payload));
    request->setResponseCallback([this](HttpClient*, HttpResponse* response) { record(response); });
    HttpClient::getInstance()->send(request);
    request->release();
    ASSERT_TRUE(stepUntil(1));

    EXPECT_TRUE(received[0].succeed);
    EXPECT_EQ(received[0].code, 201);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, std::string(payload, sizeof(payload)));
    auto header = requests[0].headers.find("X-Book");
    ASSERT_NE(header, requests[0].headers.end());
    EXPECT_EQ(header->second, "orv");
    EXPECT_EQ(requests[0].headers.count("X-Injected"), 0u);
    EXPECT_EQ(requests[0].headers.count("X-Split"), 0u);
}

TEST_F(HttpClientTest, CallbackRunsAfterTheRequesterLetGo) {
    server.serve("/late", 200, "late");
    auto owner = std::make_shared<int>(7);
    // A weak pointer lets the callback test whether the requester still exists without keeping it
    // alive.
    std::weak_ptr<int> guard = owner;
    bool called = false;
    // Starts as true so that the last check holds only if the callback ran and found the owner
    // gone.
    bool ownerAlive = true;
    {
        auto* request = new HttpRequest();
        request->setUrl(server.url("/late"));
        request->setTag("late");
        request->setResponseCallback([&, guard](HttpClient*, HttpResponse* response) {
            called = true;
            ownerAlive = !guard.expired();
            EXPECT_EQ(response->getHttpRequest()->getTag(), "late");
        });
        HttpClient::getInstance()->send(request);
        request->release();
    }
    // Done before any frame is stepped, so the callback is certain to run after the owner has
    // gone.
    owner.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Has its own loop because stepUntil() counts entries in received, and this callback adds
    // none.
    while (!called && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        harness.step(1);
    }
    EXPECT_TRUE(called);
    EXPECT_FALSE(ownerAlive);
}

// Program exit with a download hanging: the client goes at once, and calls nobody.
TEST_F(HttpClientTest, DestroyingTheClientCancelsWhatIsInFlight) {
    server.stall("/held");
    // Longer than the 10 seconds allowed for destruction below, so a client that waited for the
    // transfer to time out would fail the test.
    HttpClient::getInstance()->setTimeoutForTotal(30000);
    get(server.url("/held"), "held");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Destroying before the server has the request would not prove that a running transfer is
    // cancelled.
    while (server.hits("/held") == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(server.hits("/held"), 1);

    const auto start = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Any delivery left queued by the destroyed client would show up in these frames.
    harness.step(5);
    EXPECT_TRUE(received.empty());
}

TEST_F(HttpClientTest, ReplacedDirectorDropsWhatWasSentUnderTheOldOne) {
    server.stall("/held");
    server.serve("/fresh", 200, "fresh");
    HttpClient::getInstance()->setTimeoutForTotal(200);
    get(server.url("/held"), "old");
    // Lets one frame pass under the old director while the stalled request is still open.
    harness.step(1);

    Director::destroyInstance();
    Harness second;
    get(server.url("/fresh"), "new");
    // This steps the fixture's first harness although the second one now exists; the new request
    // must arrive all the same.
    ASSERT_TRUE(stepUntil(1));
    // Outlasts the old request's timeout of 200, so its failure would be ready by now and the next
    // frames would deliver it if it had not been dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    second.step(5);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].tag, "new");
}

} // namespace
