/*
 * Drives the plugin wrappers through a stage harness that captures log lines and provides a
 * writable folder. Notifications go in through OneSignal, either as direct arguments or as a JSON
 * payload file, and come out in a Recorder, which notes what arrived and on which thread. The
 * wrappers are used through static functions, so their state outlives a single test and the
 * fixture resets all three in TearDown. The tests read the recorded calls straight after the
 * delivering function returns, so they depend on the delivery being finished by then.
 */
#include "plugins/Facebook.h"
#include "plugins/FlurryAnalytics.h"
#include "plugins/OneSignal.h"

#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace plugins;

namespace {

// Build it on the test thread: `caller` is captured at construction, and onCallerThread compares
// later callbacks against it.
struct Recorder : OneSignalListener {
    struct Call {
        bool isActive;
        std::string message;
        std::string data;
        bool onCallerThread;
    };
    std::thread::id caller = std::this_thread::get_id();
    // Guards the push in onNotification, which runs on another thread than the one that owns the
    // recorder.
    std::mutex mutex;
    std::vector<Call> calls;

    void onSendTag(bool, const std::string&, const std::string&) override {}
    void onGetTags(const std::string&) override {}
    void onIdsAvailable(const std::string&, const std::string&) override {}
    void onPostNotification(bool, const std::string&) override {}
    void onNotification(bool isActive, const std::string& message, const std::string& data) override {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back({isActive, message, data, std::this_thread::get_id() == caller});
    }
};

class PluginsTest : public ::testing::Test {
protected:
    // Runs while listener and harness are still alive, so the reset comes before the object whose
    // address went to setListener() is destroyed.
    void TearDown() override {
        OneSignal::reset();
        FlurryAnalytics::reset();
        Facebook::reset();
    }
    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is handed to a reader. Binary mode keeps the bytes exactly as given.
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = harness.writablePath() + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    stage::testing::Harness harness;
    Recorder listener;
};

TEST_F(PluginsTest, SocialKitAndAnalyticsWriteToTheLog) {
    Facebook::init();
    FlurryAnalytics::init();
    FlurryAnalytics::startSession();
    EXPECT_TRUE(FlurryAnalytics::isSessionActive());
    FlurryAnalytics::logEvent("rating_message");
    FlurryAnalytics::endSession();
    EXPECT_FALSE(FlurryAnalytics::isSessionActive());
    EXPECT_TRUE(Facebook::isInitialized());
    // The whole log is compared, so an extra line, a missing one or a changed order fails the
    // test.
    const std::vector<std::string> expected = {"Facebook: init", "Flurry: init", "Flurry: session started",
                                               "Flurry: event rating_message", "Flurry: session ended"};
    EXPECT_EQ(harness.logs().lines(), expected);
}

TEST_F(PluginsTest, NotificationsReachTheListenerOnTheServiceThread) {
    OneSignal::init();
    // With this off, a notification that arrives with isActive true must still reach the listener
    // but must not log that it is being shown.
    OneSignal::setInFocusDisplaying(false);
    OneSignal::setListener(&listener);
    OneSignal::registerForPushNotifications();
    EXPECT_FALSE(OneSignal::isInFocusDisplaying());
    EXPECT_TRUE(OneSignal::isRegisteredForPushNotifications());

    OneSignal::deliverNotification(true, "New story", R"({"url":"https://example.org","title":"Read"})");
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_TRUE(listener.calls[0].isActive);
    EXPECT_EQ(listener.calls[0].message, "New story");
    EXPECT_EQ(listener.calls[0].data, R"({"url":"https://example.org","title":"Read"})");
    EXPECT_FALSE(listener.calls[0].onCallerThread);
    EXPECT_FALSE(harness.logs().contains("OneSignal: showing the notification"));
}

TEST_F(PluginsTest, NotificationsBeforeTheListenerAreKeptInOrder) {
    OneSignal::init();
    // No listener is set yet, so both notifications have to be held back, including the second
    // with its empty data.
    OneSignal::deliverNotification(false, "first", "{}");
    OneSignal::deliverNotification(false, "second", "");
    EXPECT_TRUE(listener.calls.empty());
    OneSignal::setListener(&listener);
    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[0].message, "first");
    EXPECT_EQ(listener.calls[1].message, "second");
    EXPECT_FALSE(listener.calls[1].onCallerThread);
    // Delivered once.
    OneSignal::setListener(&listener);
    EXPECT_EQ(listener.calls.size(), 2u);
}

// Each row is one payload file. A missing field falls back to false or an empty string, an object
// in additionalData arrives as its JSON text, and a string arrives as it is.
TEST_F(PluginsTest, PayloadFiles) {
    OneSignal::setListener(&listener);
    struct Case {
        const char* name;
        const char* text;
        bool delivered;
        bool isActive;
        const char* message;
        const char* data;
    };
    // Nesting of 100000 levels would cost a recursive parser one stack frame per level, so it has
    // to be refused before the stack runs out.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string deepData = R"({"additionalData":)";
    for (int i = 0; i < 100000; ++i)
        deepData += R"({"a":)";
    // One closing brace more than the loop opened, for the outer object. The JSON is well formed,
    // so the depth is the reason for refusing it.
    deepData += "1" + std::string(100001, '}');
    // Well-formed JSON padded with 2097152 spaces, so the size is the reason for refusing it.
    const std::string large = R"({"message":"Hi")" + std::string(2 << 20, ' ') + "}";
    // The last rows borrow their text from the strings above, which must stay unchanged while the
    // table is in use.
    const Case cases[] = {
        {"object.json",
         R"({"message":"Hi","additionalData":{"url":"https://e.org/a","title":"T","n":[1,2]}})", true, false,
         "Hi", R"({"url":"https://e.org/a","title":"T","n":[1,2]})"},
        {"text.json", R"({"message":"Hi","additionalData":"not json","isActive":true})", true, true, "Hi",
         "not json"},
        {"empty.json", "{}", true, false, "", ""},
        {"array.json", "[1,2]", false, false, "", ""},
        {"broken.json", R"({"message": "Hi")", false, false, "", ""},
        {"badtype.json", R"({"message": 5})", false, false, "", ""},
        {"deep.json", deep.c_str(), false, false, "", ""},
        {"deepdata.json", deepData.c_str(), false, false, "", ""},
        {"large.json", large.c_str(), false, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener.calls.clear();
        EXPECT_EQ(OneSignal::deliverPayloadFile(file(c.name, c.text)), c.delivered);
        // A refused payload must not reach the listener at all, not even with partial fields.
        if (!c.delivered) {
            EXPECT_TRUE(listener.calls.empty());
            continue;
        }
        ASSERT_EQ(listener.calls.size(), 1u);
        EXPECT_EQ(listener.calls[0].isActive, c.isActive);
        EXPECT_EQ(listener.calls[0].message, c.message);
        EXPECT_EQ(listener.calls[0].data, c.data);
    }
    EXPECT_FALSE(OneSignal::deliverPayloadFile(harness.writablePath() + "none.json"));
    EXPECT_TRUE(harness.logs().contains("OneSignal: cannot read the payload file"));
}

} // namespace
