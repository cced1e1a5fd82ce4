/*
 * Checks the alert queue without drawing anything. Alerts go in through the same JNI call the
 * library makes and come back as an id; the tests then answer them by label or by code. Each
 * answer has to remove the alert and reach the registered recorder with the right id and button
 * code. One test answers after the native method has been taken away.
 */
#include "java/JavaRuntime.h"
#include "java/NativeAlertQueue.h"

#include "DismissalRecorder.h"

#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using java::JavaRuntime;
using java::NativeAlertQueue;

namespace {

// The alert bridge as the library writes it.
std::string showAlert(const std::string& title, const std::string& message, const std::string& b1,
                      const std::string& b2, const std::string& b3) {
    // An empty id means that the bridge method was not found, which is why the tests check that
    // the first id is not empty.
    java::MethodInfo t;
    if (!JavaRuntime::getStaticMethodInfo(t, "org/orv/cpp/ORVNativeAlert", "showNativeAlert",
                                          "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
                                          "String;Ljava/lang/String;)Ljava/lang/String;"))
        return "";
    jstring args[5] = {t.env->NewStringUTF(title.c_str()), t.env->NewStringUTF(message.c_str()),
                       t.env->NewStringUTF(b1.c_str()), t.env->NewStringUTF(b2.c_str()),
                       t.env->NewStringUTF(b3.c_str())};
    auto id = static_cast<jstring>(
        t.env->CallStaticObjectMethod(t.classID, t.methodID, args[0], args[1], args[2], args[3], args[4]));
    // Copied into a std::string before the Java reference is released.
    const std::string text = JavaRuntime::toString(t.env, id);
    t.env->DeleteLocalRef(id);
    for (jstring s : args)
        t.env->DeleteLocalRef(s);
    return text;
}

// The queue and the record are shared by the whole program and referred to here. The recorder is
// registered after the reset, which also empties the record.
class NativeAlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        JavaRuntime::getInstance()->reset();
        ASSERT_TRUE(javatest::registerDismissalRecorder());
    }
    void TearDown() override { JavaRuntime::getInstance()->reset(); }

    NativeAlertQueue& queue = *NativeAlertQueue::getInstance();
    javatest::Dismissals& dismissals = javatest::dismissals();
    stage::testing::Harness harness;
};

TEST_F(NativeAlertTest, QueuedUntilAnsweredWithThePlatformButtonCodes) {
    const std::string rate = showAlert("Rate us", "Do you like it?", "No", "Yes", "Later");
    const std::string push = showAlert("News", "A new story", "Cancel", "OK", "");
    const std::string more = showAlert("More", "Third", "Cancel", "OK", "Maybe");
    ASSERT_FALSE(rate.empty());
    EXPECT_NE(rate, push);
    ASSERT_EQ(queue.size(), 3u);
    // A copy of the list, so the answers given below do not change it.
    const auto pending = queue.pending();
    EXPECT_EQ(pending[0].id, rate);
    EXPECT_EQ(pending[1].title, "News");
    EXPECT_EQ(pending[1].message, "A new story");
    EXPECT_EQ(pending[1].button1, "Cancel");
    EXPECT_EQ(pending[1].button2, "OK");
    EXPECT_EQ(pending[1].button3, "");

    // The second alert is answered before the first: press() finds an alert by its id, not by its
    // place in the queue. The record follows the order of the answers.
    EXPECT_TRUE(queue.press(push, "OK"));
    EXPECT_TRUE(queue.press(rate, "No"));
    // A label the alert does not have is refused and leaves it waiting, so the next press still
    // succeeds.
    EXPECT_FALSE(queue.press(more, "Nope"));
    EXPECT_TRUE(queue.press(more, "Maybe"));
    EXPECT_EQ(dismissals, (javatest::Dismissals{{push, NativeAlertQueue::BUTTON_POSITIVE},
                                                {rate, NativeAlertQueue::BUTTON_NEGATIVE},
                                                {more, NativeAlertQueue::BUTTON_NEUTRAL}}));
    // The numbers are those of Android's DialogInterface, and the library receives them as they
    // are. The first label maps to negative, the second to positive and the third to neutral, so
    // "Cancel" gives -2 and "OK" gives -1.
    EXPECT_EQ(NativeAlertQueue::BUTTON_POSITIVE, -1);
    EXPECT_EQ(NativeAlertQueue::BUTTON_NEGATIVE, -2);
    EXPECT_EQ(NativeAlertQueue::BUTTON_NEUTRAL, -3);

    // Answered once only.
    EXPECT_FALSE(queue.dismiss(push, NativeAlertQueue::BUTTON_POSITIVE));
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(dismissals.size(), 3u);
}

TEST_F(NativeAlertTest, ShownFromAnotherThreadAndClosedWithoutANative) {
    std::string id;
    // The lookup and the strings are made on this thread, so the bridge must work outside the main
    // one. The id may be read after the join.
    std::thread pushThread([&id] { id = showAlert("Push", "From the push service", "Cancel", "OK", ""); });
    pushThread.join();
    NativeAlertQueue::getInstance()->pending();
    java::NativeAlert alert;
    ASSERT_TRUE(queue.find(id, alert));
    EXPECT_EQ(alert.title, "Push");

    // Takes the recorder away, as if the library had not registered its callback.
    JavaRuntime::getEnv()->UnregisterNatives(JavaRuntime::getInstance()->findClass(JavaRuntime::ALERT_CLASS));
    // Closing does not depend on the callback: the alert is removed and the call succeeds, even
    // with a code that is none of the three buttons. The log alone tells that nobody was informed.
    EXPECT_TRUE(queue.dismiss(id, 5));
    EXPECT_TRUE(dismissals.empty());
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_TRUE(harness.logs().contains("NativeAlert: no native alertDidDismiss registered"));
}

} // namespace
