/*
 * Checks what ORVPushNotificationListener does with notifications from OneSignal. A delivery made
 * while the app is active leads to a native alert with the link's title; one made in the
 * background is held until the app returns to the foreground. Pressing OK on an alert opens its
 * link, which the Harness records in openedURLs(). Delivering and pressing both need frames to be
 * stepped before the result shows, and the helpers deliver() and press() do that.
 */
#include "Utils/ORVPushNotificationListener.h"
#include "java/JavaRuntime.h"
#include "java/NativeAlertQueue.h"
#include "plugins/OneSignal.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

using java::NativeAlertQueue;
using stage::testing::Harness;

namespace {
// OneSignal, the alert queue and the listener are shared by the whole process. SetUp therefore
// starts with a reset and registers the listener after init, and TearDown drops alerts that a test
// left open.
class Push : public ::testing::Test {
protected:
    void SetUp() override {
        java::JavaRuntime::getInstance()->reset();
        plugins::OneSignal::reset();
        plugins::OneSignal::init();
        plugins::OneSignal::setListener(ORVPushNotificationListener::getInstance());
    }
    void TearDown() override {
        plugins::OneSignal::reset();
        NativeAlertQueue::getInstance()->clear();
    }
    // As the push service delivers it (on its own thread), then the frame that takes it over.
    void deliver(bool active, const std::string& message, const std::string& data) {
        plugins::OneSignal::deliverNotification(active, message, data);
        h.step(2);
    }
    // Returns the list by value, so a copy taken before a press still holds the alerts that the
    // press removes from the queue.
    std::vector<java::NativeAlert> alerts() const { return NativeAlertQueue::getInstance()->pending(); }
    void press(const java::NativeAlert& alert, const std::string& button) {
        // Alerts are pressed by id, and an ASSERT in a helper leaves only the helper, so the
        // calling test goes on after a failure here.
        ASSERT_TRUE(NativeAlertQueue::getInstance()->press(alert.id, button));
        h.step(2);
    }

    Harness h;
    ORVPushNotificationListener* listener = ORVPushNotificationListener::getInstance();
};
} // namespace

TEST_F(Push, WhileActiveTheLinkIsOfferedAtOnce) {
    deliver(true, "A new story", R"({"url":"https://orv.example/new","title":"News","extra":1})");
    EXPECT_TRUE(h.logs().contains("OneSignal: message => A new story"));
    EXPECT_TRUE(h.logs().contains(
        "OneSignal: additionalData => {\"url\":\"https://orv.example/new\",\"title\":\"News\",\"extra\":1}"));
    ASSERT_EQ(alerts().size(), 1u);
    // The title comes from the notification's data and the text from its message; the "extra"
    // field has no effect on the alert.
    const java::NativeAlert alert = alerts()[0];
    EXPECT_EQ(alert.title, "News");
    EXPECT_EQ(alert.message, "A new story");
    EXPECT_EQ(alert.button1, "Cancel");
    EXPECT_EQ(alert.button2, "OK");
    press(alert, "OK");
    EXPECT_EQ(h.openedURLs(), std::vector<std::string>{"https://orv.example/new"});

    deliver(true, "Again", R"({"url":"https://orv.example/again","title":"News"})");
    press(alerts().at(0), "Cancel");
    // Still the one link from the first alert: Cancel closes the alert without opening anything.
    EXPECT_EQ(h.openedURLs().size(), 1u);
}

TEST_F(Push, InTheBackgroundItWaitsForTheForegroundAndIsOfferedOnce) {
    deliver(false, "first", R"({"url":"https://orv.example/1","title":"One"})");
    deliver(false, "second", R"({"url":"https://orv.example/2","title":"Two"})");
    EXPECT_TRUE(alerts().empty());
    // No alert is shown in the background; the notification is only marked as waiting.
    EXPECT_TRUE(listener->hasPendingPush);
    listener->notifyApplicationWillEnterForeground();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Two") << "a later notification replaces the one that waited";
    listener->notifyApplicationWillEnterForeground();
    // The first alert is still open, so a count of 1 means that returning to the foreground again
    // did not offer the link a second time.
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(Push, TwoOpenAlertsEachOpenTheirOwnLink) {
    deliver(true, "a", R"({"url":"https://orv.example/a","title":"A"})");
    deliver(true, "b", R"({"url":"https://orv.example/b","title":"B"})");
    ASSERT_EQ(alerts().size(), 2u);
    // Each open alert has its own entry, so a second notification does not overwrite the link of
    // the first.
    EXPECT_EQ(listener->pushLinks.size(), 2u);
    const auto open = alerts();
    // Pressed in reverse order, so the links match only if they are looked up by alert and not by
    // arrival.
    press(open[1], "OK");
    press(open[0], "OK");
    EXPECT_EQ(h.openedURLs(), (std::vector<std::string>{"https://orv.example/b", "https://orv.example/a"}));
}

TEST_F(Push, PayloadsWithoutAWebLinkAndATitleShowNothing) {
    // In turn: no data, text that is not JSON, an array where an object is needed, a missing
    // title, a missing url, a url that is not a string, and 100000 nested brackets, which the
    // parser has to reject without running out of stack.
    for (const std::string& data :
         {std::string(""), std::string("not json"), std::string("[1]"),
          std::string(R"({"url":"https://x.example"})"), std::string(R"({"title":"t"})"),
          std::string(R"({"url":5,"title":"t"})"), std::string(100000, '[')}) {
        deliver(true, "m", data);
        EXPECT_TRUE(alerts().empty()) << data.substr(0, 40);
    }
    // The scheme is not checked when the alert is made, so this one does appear; the link is
    // refused only when OK is pressed.
    deliver(true, "m", R"({"url":"file:///etc/passwd","title":"t"})");
    ASSERT_EQ(alerts().size(), 1u);
    press(alerts()[0], "OK");
    EXPECT_TRUE(h.openedURLs().empty()) << "only http and https links are opened";
}
