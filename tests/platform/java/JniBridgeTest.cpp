/*
 * Exercises the desktop replacement for JNI with the calls the library makes on a device: look up
 * a static method, pass arguments, read the result. Java methods are played by C++ functions
 * registered under a class, a name and a signature. In the other direction, native functions
 * registered for a class are called when the window is hidden or shown. Each test starts from a
 * reset runtime, because registrations are kept in one shared instance.
 */
#include "java/Activity.h"
#include "java/Flashlight.h"
#include "java/JavaRuntime.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/WindowGLView.h"
#include "stage/io/FileUtils.h"
#include "stage/testing/Harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using java::JavaRuntime;
using java::MethodInfo;

namespace {

// Resets the runtime on both sides of a test, so methods that a test adds or removes do not reach
// the next one.
class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { JavaRuntime::getInstance()->reset(); }
    void TearDown() override { JavaRuntime::getInstance()->reset(); }
    stage::testing::Harness harness;
};

// The e-mail bridge as the library writes it.
bool sendEmail(const std::string& to, const std::string& subject, const std::string& body,
               const std::string& attachment) {
    MethodInfo t;
    // A failed lookup makes the bridge return false before it has created any strings, so there is
    // nothing to release on this path.
    if (!JavaRuntime::getStaticMethodInfo(
            t, "org/orv/cpp/ORVEmail", "sendEmail",
            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z"))
        return false;
    jstring a = t.env->NewStringUTF(to.c_str());
    jstring b = t.env->NewStringUTF(subject.c_str());
    jstring c = t.env->NewStringUTF(body.c_str());
    jstring d = t.env->NewStringUTF(attachment.c_str());
    const jboolean sent = t.env->CallStaticBooleanMethod(t.classID, t.methodID, a, b, c, d);
    // The class reference from the lookup and the four strings are local references of this call,
    // and the bridge releases them itself.
    t.env->DeleteLocalRef(t.classID);
    t.env->DeleteLocalRef(a);
    t.env->DeleteLocalRef(b);
    t.env->DeleteLocalRef(c);
    t.env->DeleteLocalRef(d);
    return sent == JNI_TRUE;
}

TEST_F(JniBridgeTest, RegisteredMethodIsFoundAndGetsItsArguments) {
    // Has one field for each parameter type in the signature, so an argument read with the wrong
    // size or from the wrong place shows up.
    struct Seen {
        jint i = 0;
        jlong j = 0;
        bool z = false;
        std::string text;
        double d = 0;
        float f = 0;
    } seen;
    JavaRuntime::getInstance()->registerStaticMethod(
        "org/orv/cpp/Probe", "take", "(IJZLjava/lang/String;DF)Ljava/lang/String;",
        [&seen](JNIEnv* env, const jvalue* a) {
            seen = {
                a[0].i, a[1].j, a[2].z == JNI_TRUE, JavaRuntime::toString(env, static_cast<jstring>(a[3].l)),
                a[4].d, a[5].f};
            jvalue r{};
            r.l = env->NewStringUTF("answer");
            return r;
        });

    MethodInfo t;
    ASSERT_TRUE(JavaRuntime::getStaticMethodInfo(t, "org/orv/cpp/Probe", "take",
                                                 "(IJZLjava/lang/String;DF)Ljava/lang/String;"));
    // The values are chosen to expose mistakes: the accent needs two bytes in UTF-8, and 1 << 40
    // does not fit into 32 bits. The float travels as a double, as C does for variable arguments,
    // and has to come back as a float.
    jstring text = t.env->NewStringUTF("héllo");
    auto answer = static_cast<jstring>(t.env->CallStaticObjectMethod(
        t.classID, t.methodID, jint(-7), jlong(1) << 40, JNI_TRUE, text, 2.5, jfloat(0.25f)));
    EXPECT_EQ(JavaRuntime::toString(t.env, answer), "answer");
    t.env->DeleteLocalRef(answer);
    t.env->DeleteLocalRef(text);

    EXPECT_EQ(seen.i, -7);
    EXPECT_EQ(seen.j, jlong(1) << 40);
    EXPECT_TRUE(seen.z);
    EXPECT_EQ(seen.text, "héllo");
    EXPECT_EQ(seen.d, 2.5);
    EXPECT_EQ(seen.f, 0.25f);

    // A different signature is a different method.
    EXPECT_FALSE(JavaRuntime::getStaticMethodInfo(t, "org/orv/cpp/Probe", "take", "()V"));
}

TEST_F(JniBridgeTest, MissingClassOrMethodMakesTheBridgeANoOp) {
    JNIEnv* env = JavaRuntime::getEnv();
    EXPECT_EQ(env->FindClass("org/orv/cpp/Nowhere"), nullptr);
    // A failed FindClass leaves a Java exception pending, which has to be cleared before the calls
    // that follow.
    EXPECT_TRUE(env->ExceptionCheck());
    env->ExceptionClear();

    ASSERT_TRUE(JavaRuntime::getInstance()->unregisterStaticMethod(
        JavaRuntime::EMAIL_CLASS, "sendEmail",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z"));
    EXPECT_FALSE(sendEmail("a@example.org", "subject", "body", ""));
    // Unlike the bare FindClass above, the lookup helper leaves no exception behind when it fails,
    // so the bridge can simply return.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_FALSE(stage::FileUtils::getInstance()->isDirectoryExist(harness.writablePath() + "outbox"));

    // reset() brings the desktop classes back.
    JavaRuntime::getInstance()->reset();
    EXPECT_TRUE(sendEmail("a@example.org", "subject", "body", ""));
}

TEST_F(JniBridgeTest, FlashlightIsRecordedAndTheGyroscopeAnswersFalse) {
    MethodInfo t;
    ASSERT_TRUE(JavaRuntime::getStaticMethodInfo(t, "org/orv/cpp/ORVFlashlight", "SwitchFlash", "(Z)V"));
    t.env->CallStaticVoidMethod(t.classID, t.methodID, JNI_TRUE);
    // Moves time on between the two switches; the recorded times must be half a second apart.
    harness.stepSeconds(0.5);
    t.env->CallStaticVoidMethod(t.classID, t.methodID, JNI_FALSE);
    const auto history = java::Flashlight::history();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_TRUE(history[0].on);
    EXPECT_FALSE(history[1].on);
    EXPECT_NEAR(history[1].time - history[0].time, 0.5, 1e-3);
    EXPECT_FALSE(java::Flashlight::isOn());

    ASSERT_TRUE(JavaRuntime::getStaticMethodInfo(t, "org/orv/cpp/ORVGyroscope", "GetData", "()Z"));
    // The method exists and can be called, but there is no sensor data to report.
    EXPECT_EQ(t.env->CallStaticBooleanMethod(t.classID, t.methodID), JNI_FALSE);
}

// A global, because the native entry points are plain function pointers and cannot capture
// anything.
std::vector<std::string> activityCalls;
void JNICALL suspendMixer(JNIEnv*, jobject) {
    activityCalls.push_back("suspend");
}
void JNICALL resumeMixer(JNIEnv*, jobject) {
    activityCalls.push_back("resume");
}

TEST_F(JniBridgeTest, WindowHiddenAndShownCallTheRegisteredAudioEntryPoints) {
    activityCalls.clear();
    stage::EventDispatcher* events = stage::Director::getInstance()->getEventDispatcher();
    // The host's own listener of the same event (the application hooks) is left alone.
    events->addCustomEventListener(stage::WindowGLView::EVENT_WINDOW_SHOWN,
                                   [](stage::EventCustom*) { activityCalls.push_back("host shown"); });
    // Attached twice on purpose: the expected list further down has just one "suspend" and one
    // "resume".
    java::Activity::attachToWindow();
    java::Activity::attachToWindow();
    // Nothing registered yet: the activity has nothing to call.
    events->dispatchCustomEvent(stage::WindowGLView::EVENT_WINDOW_HIDDEN);
    EXPECT_TRUE(activityCalls.empty());

    JNIEnv* env = JavaRuntime::getEnv();
    const JNINativeMethod natives[] = {
        {"setFMODMixerSuspend", "()V", reinterpret_cast<void*>(&suspendMixer)},
        {"setFMODMixerResume", "()V", reinterpret_cast<void*>(&resumeMixer)},
    };
    // Registered after attaching, so the activity has to look up its entry points when the event
    // arrives and not when it is attached.
    ASSERT_EQ(env->RegisterNatives(env->FindClass("org/orv/cpp/ORVAppActivity"), natives, 2), JNI_OK);
    events->dispatchCustomEvent(stage::WindowGLView::EVENT_WINDOW_HIDDEN);
    events->dispatchCustomEvent(stage::WindowGLView::EVENT_WINDOW_SHOWN);
    // The host's listener was added before the activity's, so it is called first.
    EXPECT_EQ(activityCalls, (std::vector<std::string>{"suspend", "host shown", "resume"}));

    activityCalls.clear();
    // A single detach undoes both attaches and leaves the host's listener in place.
    java::Activity::detachFromWindow();
    events->dispatchCustomEvent(stage::WindowGLView::EVENT_WINDOW_HIDDEN);
    events->dispatchCustomEvent(stage::WindowGLView::EVENT_WINDOW_SHOWN);
    EXPECT_EQ(activityCalls, (std::vector<std::string>{"host shown"}));
    // A class the Java side does not define takes no natives.
    EXPECT_EQ(env->RegisterNatives(env->FindClass("org/orv/cpp/Other"), natives, 2), JNI_ERR);
    // The failed class lookup left an exception pending; it must not be carried out of the test.
    env->ExceptionClear();
}

} // namespace
