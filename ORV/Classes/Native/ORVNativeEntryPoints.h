#pragma once
// The library's native entry points that the Java side calls: an alert was dismissed, the app
// goes to the background, the app comes back. Each hands its work to the engine's main thread.

#include "java/Jni.h"

extern "C" {
JNIEXPORT void JNICALL Java_org_orv_cpp_ORVNativeAlert_alertDidDismiss(JNIEnv* env, jobject clazz,
                                                                       jstring alertId, jint button);
JNIEXPORT void JNICALL Java_org_orv_cpp_ORVAppActivity_setFMODMixerSuspend(JNIEnv* env, jobject activity);
JNIEXPORT void JNICALL Java_org_orv_cpp_ORVAppActivity_setFMODMixerResume(JNIEnv* env, jobject activity);
}

class ORVNativeEntryPoints {
public:
    // Makes the three entry points known to the Java side (its classes find them by name and
    // signature). Repeating it changes nothing. False when the Java side lacks a class.
    static bool registerNatives();
};
