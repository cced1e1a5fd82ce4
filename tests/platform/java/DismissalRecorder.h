#pragma once
// Stands in for the library's alert dismissal entry point: registered the way the library does
// it, it records each (alert id, button code) it is called with.

#include "java/JavaRuntime.h"

#include <string>
#include <utility>
#include <vector>

namespace javatest {

using Dismissals = std::vector<std::pair<std::string, int>>;

inline Dismissals& dismissals() {
    static Dismissals recorded;
    return recorded;
}

inline void JNICALL recordDismissal(JNIEnv* env, jobject, jstring alertId, jint button) {
    dismissals().emplace_back(java::JavaRuntime::toString(env, alertId), button);
}

// Clears the record and registers the recorder; false when registration failed.
inline bool registerDismissalRecorder() {
    dismissals().clear();
    JNIEnv* env = java::JavaRuntime::getEnv();
    const JNINativeMethod natives[] = {
        {"alertDidDismiss", "(Ljava/lang/String;I)V", reinterpret_cast<void*>(&recordDismissal)}};
    return env->RegisterNatives(env->FindClass(java::JavaRuntime::ALERT_CLASS), natives, 1) == JNI_OK;
}

} // namespace javatest
