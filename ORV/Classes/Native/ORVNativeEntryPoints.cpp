/*
 * Receives calls from the Java side and queues their work for the engine's main thread;
 * registerNatives binds these functions to their Java methods.
 */
#include "Native/ORVNativeEntryPoints.h"

#include "Managers/ORVAudioManager.h"
#include "Native/ORVNativeAlert.h"
#include "java/JavaRuntime.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"

#include <functional>
#include <string>

namespace {
// The Java side calls on its own thread; the book's state is only touched on the main thread.
void onMainThread(std::function<void()> work) {
    // Without a director there is no scheduler to queue on, so the work is dropped.
    if (stage::Director* director = stage::Director::existingInstance())
        director->getScheduler()->runOnMainThread(std::move(work));
}
} // namespace

extern "C" {
JNIEXPORT void JNICALL Java_org_orv_cpp_ORVNativeAlert_alertDidDismiss(JNIEnv* env, jobject, jstring alertId,
                                                                       jint button) {
    // The text is copied here because the Java string reference is valid only during this call and
    // on this thread, while the queued work runs later.
    std::string id = java::JavaRuntime::toString(env, alertId);
    onMainThread([id = std::move(id), button] { ORVNativeAlert::alertDidDismiss(id, button); });
}

JNIEXPORT void JNICALL Java_org_orv_cpp_ORVAppActivity_setFMODMixerSuspend(JNIEnv*, jobject) {
    onMainThread([] {
        // Creates nothing: without an audio manager there is nothing to suspend.
        if (ORVAudioManager* audio = ORVAudioManager::existingInstance()) audio->mixerSuspend();
    });
}

JNIEXPORT void JNICALL Java_org_orv_cpp_ORVAppActivity_setFMODMixerResume(JNIEnv*, jobject) {
    onMainThread([] {
        // Looked up when the queued work runs, not when Java calls, so the check sees the scene of
        // that moment; with no running scene the mixer is not resumed.
        stage::Director* director = stage::Director::existingInstance();
        if (!director || !director->getRunningScene()) return;
        if (ORVAudioManager* audio = ORVAudioManager::existingInstance()) audio->mixerResume();
    });
}
}

bool ORVNativeEntryPoints::registerNatives() {
    JNIEnv* env = java::JavaRuntime::getEnv();
    JNINativeMethod alert[] = {{"alertDidDismiss", "(Ljava/lang/String;I)V",
                                reinterpret_cast<void*>(&Java_org_orv_cpp_ORVNativeAlert_alertDidDismiss)}};
    JNINativeMethod activity[] = {
        {"setFMODMixerSuspend", "()V",
         reinterpret_cast<void*>(&Java_org_orv_cpp_ORVAppActivity_setFMODMixerSuspend)},
        {"setFMODMixerResume", "()V",
         reinterpret_cast<void*>(&Java_org_orv_cpp_ORVAppActivity_setFMODMixerResume)}};
    bool ok = true;
    for (auto [name, methods, count] : {std::tuple{"org/orv/cpp/ORVNativeAlert", alert, 1},
                                        std::tuple{"org/orv/cpp/ORVAppActivity", activity, 2}}) {
        jclass clazz = env->FindClass(name);
        if (!clazz) {
            // A failed FindClass leaves a Java exception pending, which must be cleared before
            // further JNI calls. The loop then still registers the other class.
            env->ExceptionClear();
            ok = false;
            continue;
        }
        // RegisterNatives stands before "&& ok" so that it runs even after an earlier failure; the
        // other order would skip it.
        ok = env->RegisterNatives(clazz, methods, count) == JNI_OK && ok;
        env->DeleteLocalRef(clazz);
    }
    return ok;
}
