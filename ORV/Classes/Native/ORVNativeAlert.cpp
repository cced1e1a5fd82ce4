/*
 * Shows alerts through a static Java method and runs the caller's callback once the alert is
 * dismissed. The id that Java returns links the two halves: showing stores the tag and callback
 * under it, and dismissal takes that entry out and calls it. One mutex guards the table of
 * entries.
 */
#include "Native/ORVNativeAlert.h"

#include "Native/ORVNativeEntryPoints.h"
#include "java/JavaRuntime.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace {
struct OpenAlerts {
    std::mutex mutex;
    std::unordered_map<std::string, std::pair<int, ORVNativeAlert::Callback>> callbacks;
};

OpenAlerts& openAlerts() {
    static OpenAlerts alerts;
    return alerts;
}
} // namespace

void ORVNativeAlert::showWithCallback(std::string title, std::string message, std::string button1,
                                      std::string button2, std::string button3, int tag,
                                      const Callback& callback) {
    // The dismissal must find its way back to us.
    ORVNativeEntryPoints::registerNatives();
    java::MethodInfo info;
    if (!java::JavaRuntime::getStaticMethodInfo(info, "org/orv/cpp/ORVNativeAlert", "showNativeAlert",
                                                "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                                                "Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"))
        return;
    JNIEnv* env = info.env;
    jstring strings[] = {env->NewStringUTF(title.c_str()), env->NewStringUTF(message.c_str()),
                         env->NewStringUTF(button1.c_str()), env->NewStringUTF(button2.c_str()),
                         env->NewStringUTF(button3.c_str())};
    auto* answer = static_cast<jstring>(env->CallStaticObjectMethod(
        info.classID, info.methodID, strings[0], strings[1], strings[2], strings[3], strings[4]));
    const std::string id = java::JavaRuntime::toString(env, answer);
    env->DeleteLocalRef(answer);
    for (jstring s : strings)
        env->DeleteLocalRef(s);
    env->DeleteLocalRef(info.classID);

    // An alert without a callback leaves no entry, so its dismissal finds nothing and
    // openAlertCount leaves it out.
    if (!callback) return;
    OpenAlerts& alerts = openAlerts();
    std::lock_guard<std::mutex> lock(alerts.mutex);
    alerts.callbacks[id] = {tag, callback};
}

void ORVNativeAlert::show(std::string title, std::string message, std::string button1) {
    showWithCallback(std::move(title), std::move(message), std::move(button1), "", "", 0, Callback());
}

// A plain cast would not do, as the two numberings differ: Java's -1 is Positive, whose own value
// is 1, and Java's -2 is Negative, whose value is -1.
ORVNativeAlert::ButtonType ORVNativeAlert::buttonTypeFor(int javaButton) {
    switch (javaButton) {
    case -1:
        return ButtonType::Positive;
    case -2:
        return ButtonType::Negative;
    default:
        return ButtonType::Neutral;
    }
}

void ORVNativeAlert::alertDidDismiss(std::string id, int button) {
    // The entry is moved out and erased under the lock but called after its release, so a callback
    // can show another alert without deadlocking on the mutex. Erasing it first makes a second
    // dismissal of the same id do nothing.
    std::pair<int, Callback> entry;
    {
        OpenAlerts& alerts = openAlerts();
        std::lock_guard<std::mutex> lock(alerts.mutex);
        auto it = alerts.callbacks.find(id);
        if (it == alerts.callbacks.end()) return;
        entry = std::move(it->second);
        alerts.callbacks.erase(it);
    }
    entry.second(entry.first, buttonTypeFor(button));
}

std::size_t ORVNativeAlert::openAlertCount() {
    OpenAlerts& alerts = openAlerts();
    std::lock_guard<std::mutex> lock(alerts.mutex);
    return alerts.callbacks.size();
}
