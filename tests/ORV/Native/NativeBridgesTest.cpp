/*
 * Drives the alert, mail, torch and gyroscope bridges against a simulated Java side. A call goes
 * through JavaRuntime to a Java method; for alerts the answer comes back later with the alert's
 * id, and its callback runs in a frame on the main thread. The runtime, the alert queue and the
 * torch history are shared by the whole program, so the fixture resets them around each test.
 * Tests must step the harness before they look for a callback's effect.
 */
#include "Native/ORVFlashlight.h"
#include "Native/ORVGyroscope.h"
#include "Native/ORVNativeAlert.h"
#include "Native/ORVNativeEmail.h"
#include "Native/ORVNativeEntryPoints.h"
#include "java/Flashlight.h"
#include "java/JavaRuntime.h"
#include "java/NativeAlertQueue.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using java::JavaRuntime;
using java::NativeAlertQueue;
using Button = ORVNativeAlert::ButtonType;

namespace {
class NativeBridges : public ::testing::Test {
protected:
    // Puts back the Java methods that a test may have removed and empties the torch history, whose
    // length one test checks.
    void SetUp() override {
        JavaRuntime::getInstance()->reset();
        java::Flashlight::reset();
    }
    void TearDown() override {
        NativeAlertQueue::getInstance()->clear();
        JavaRuntime::getInstance()->reset();
    }
    // New alerts are added at the back of the queue. There must be at least one, as back() on an
    // empty list is undefined.
    std::string newestAlertId() const { return NativeAlertQueue::getInstance()->pending().back().id; }

    stage::testing::Harness h;
};
} // namespace

TEST_F(NativeBridges, ADismissalRunsItsCallbackOnceOnTheMainThreadWithTheMappedButton) {
    struct Case {
        int javaButton;
        Button expected;
    };
    const auto mainThread = std::this_thread::get_id();
    // -1, -2 and -3 map to the three buttons; 7 shows that an unknown number counts as Neutral.
    for (const Case& c : std::vector<Case>{
             {-1, Button::Positive}, {-2, Button::Negative}, {-3, Button::Neutral}, {7, Button::Neutral}}) {
        SCOPED_TRACE(c.javaButton);
        int calls = 0, seenTag = 0;
        // Neutral is also the expected value in two of the rows, so there it is the call count
        // that proves the callback ran.
        Button seen = Button::Neutral;
        bool onMain = false;
        ORVNativeAlert::showWithCallback("Rate", "Do you like it?", "No", "Yes", "", 99,
                                         [&](int tag, Button button) {
                                             ++calls;
                                             seenTag = tag;
                                             seen = button;
                                             onMain = std::this_thread::get_id() == mainThread;
                                         });
        ASSERT_EQ(NativeAlertQueue::getInstance()->size(), 1u);
        // A copy, because its id is used again after the dismissal has closed the alert.
        const java::NativeAlert alert = NativeAlertQueue::getInstance()->pending().back();
        EXPECT_EQ(alert.button1, "No");
        EXPECT_EQ(alert.button2, "Yes");

        // The Java side reports from its own thread; the callback waits for the main thread.
        std::thread([&] { NativeAlertQueue::getInstance()->dismiss(alert.id, c.javaButton); }).join();
        // The reporting thread has already ended here, yet the callback has not run, because no
        // frame has passed.
        EXPECT_EQ(calls, 0);
        h.step(2);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seenTag, 99);
        EXPECT_EQ(seen, c.expected);
        EXPECT_TRUE(onMain);

        // The same id reported again finds nothing.
        JNIEnv* env = JavaRuntime::getEnv();
        jstring id = env->NewStringUTF(alert.id.c_str());
        // Calls the native entry point directly with the old id, since the alert has already been
        // closed through the queue. A callback that was still kept would raise calls to 2.
        Java_org_orv_cpp_ORVNativeAlert_alertDidDismiss(env, nullptr, id, -1);
        // No return to Java frees the local reference here, so it is deleted by hand.
        env->DeleteLocalRef(id);
        h.step(2);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(ORVNativeAlert::openAlertCount(), 0u);
    }
}

TEST_F(NativeBridges, TwoOpenAlertsKeepTheirOwnCallbacks) {
    std::vector<int> tags;
    auto record = [&](int tag, Button) { tags.push_back(tag); };
    ORVNativeAlert::showWithCallback("a", "", "Cancel", "OK", "", 0, record);
    const std::string first = newestAlertId();
    ORVNativeAlert::showWithCallback("b", "", "Cancel", "OK", "", 1, record);
    const std::string second = newestAlertId();
    // Closed in the opposite order to their opening, so the tags {1, 0} show that a callback is
    // found by its alert's id and not by its place in line.
    NativeAlertQueue::getInstance()->press(second, "OK");
    NativeAlertQueue::getInstance()->press(first, "Cancel");
    h.step(2);
    EXPECT_EQ(tags, (std::vector<int>{1, 0}));
}

TEST_F(NativeBridges, AnAlertWithoutCallbackKeepsNothing) {
    ORVNativeAlert::show("Note", "Plain", "OK");
    ASSERT_EQ(NativeAlertQueue::getInstance()->size(), 1u);
    const java::NativeAlert alert = NativeAlertQueue::getInstance()->pending().back();
    // The label that was not given reaches Java as an empty string.
    EXPECT_EQ(alert.button2, "");
    // Nothing waits for the answer, so no entry is kept even while the alert is still showing.
    EXPECT_EQ(ORVNativeAlert::openAlertCount(), 0u);
    NativeAlertQueue::getInstance()->dismiss(alert.id, -1);
    h.step(2);
    EXPECT_EQ(ORVNativeAlert::openAlertCount(), 0u);
}

TEST_F(NativeBridges, MissingJavaMethodsMakeEveryBridgeANoOp) {
    auto* runtime = JavaRuntime::getInstance();
    // A JNI signature: four strings in, a boolean out. Name and signature must both match, or the
    // method is not found and the ASSERT stops the test.
    const std::string string4 = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z";
    ASSERT_TRUE(runtime->unregisterStaticMethod(JavaRuntime::EMAIL_CLASS, "sendEmail", string4));
    ASSERT_TRUE(runtime->unregisterStaticMethod(JavaRuntime::ALERT_CLASS, "showNativeAlert",
                                                "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                                                "Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"));
    ASSERT_TRUE(runtime->unregisterStaticMethod(JavaRuntime::FLASHLIGHT_CLASS, "SwitchFlash", "(Z)V"));
    ASSERT_TRUE(runtime->unregisterStaticMethod(JavaRuntime::GYROSCOPE_CLASS, "GetData", "()Z"));

    EXPECT_FALSE(ORVNativeEmail::sendEmail("a@b.example", "s", "b", ""));
    // Without the Java method there is no alert to answer, so the callback must not be kept; the
    // open count below would be 1 otherwise.
    ORVNativeAlert::showWithCallback("t", "m", "No", "Yes", "", 1, [](int, Button) {});
    EXPECT_EQ(NativeAlertQueue::getInstance()->size(), 0u);
    EXPECT_EQ(ORVNativeAlert::openAlertCount(), 0u);
    ORVFlashlight::switchFlash(true);
    EXPECT_TRUE(java::Flashlight::history().empty());
    EXPECT_EQ(ORVGyroscope().getData(), stage::Vec2(0, 0));
    // A mail that was sent would have created this folder.
    EXPECT_FALSE(std::filesystem::exists(h.writablePath() + "outbox"));
}

TEST_F(NativeBridges, TorchTiltAndMail) {
    ORVFlashlight::switchFlash(true);
    ORVFlashlight::switchFlash(false);
    // Switching on and off leaves two entries, the oldest first.
    ASSERT_EQ(java::Flashlight::history().size(), 2u);
    EXPECT_TRUE(java::Flashlight::history()[0].on);
    EXPECT_FALSE(java::Flashlight::isOn());

    ORVGyroscope gyroscope;
    gyroscope.startGyroscope();
    // No tilt has been set on the Java side, so a started gyroscope reads zero as well.
    EXPECT_EQ(gyroscope.getData(), stage::Vec2(0, 0));
    gyroscope.stopGyroscope();

    EXPECT_TRUE(ORVNativeEmail::sendEmail("support@orv.example", "Subject", "<p>body</p>", ""));
    // Counts the folder's entries by walking to the default-made end iterator: one mail leaves
    // exactly one file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.writablePath() + "outbox"),
                            std::filesystem::directory_iterator()),
              1);
}
