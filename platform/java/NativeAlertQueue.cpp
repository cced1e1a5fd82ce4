/*
 * Holds the alerts waiting for an answer, oldest first, and reports each answer to the library.
 * show queues an alert under a new id; press maps a button's text to its code and calls dismiss,
 * which removes the alert and then calls the registered native alertDidDismiss on the calling
 * thread. Changes to the queue run the observer after the mutex is released, so it may query the
 * queue.
 */
#include "java/NativeAlertQueue.h"

#include "java/JavaRuntime.h"

#include "stage/base/Log.h"

#include <algorithm>

namespace java {

namespace {
const char* const DISMISS_NATIVE = "alertDidDismiss";
const char* const DISMISS_SIGNATURE = "(Ljava/lang/String;I)V";
using DismissFunction = void (*)(JNIEnv* env, jobject clazz, jstring alertId, jint button);
} // namespace

NativeAlertQueue* NativeAlertQueue::getInstance() {
    static NativeAlertQueue* queue = new NativeAlertQueue();
    return queue;
}

std::string NativeAlertQueue::show(const std::string& title, const std::string& message,
                                   const std::string& button1, const std::string& button2,
                                   const std::string& button3) {
    NativeAlert alert{std::string(), title, message, button1, button2, button3};
    {
        std::lock_guard<std::mutex> lock(_mutex);
        alert.id = "alert-" + std::to_string(_nextId++);
        _alerts.push_back(alert);
    }
    stage::log("NativeAlert: showing %s \"%s\"", alert.id.c_str(), title.c_str());
    notify();
    return alert.id;
}

std::vector<NativeAlert> NativeAlertQueue::pending() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _alerts;
}

std::size_t NativeAlertQueue::size() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _alerts.size();
}

bool NativeAlertQueue::find(const std::string& id, NativeAlert& alert) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const NativeAlert& a : _alerts) {
        if (a.id == id) {
            alert = a;
            return true;
        }
    }
    return false;
}

bool NativeAlertQueue::dismiss(const std::string& id, int buttonCode) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto found =
            std::find_if(_alerts.begin(), _alerts.end(), [&](const NativeAlert& a) { return a.id == id; });
        if (found == _alerts.end()) return false;
        _alerts.erase(found);
    }
    // The alert is already gone here, so a second dismiss of the same id returns false and the
    // native is called at most once for it.
    notify();

    JavaRuntime* runtime = JavaRuntime::getInstance();
    auto dismissed = reinterpret_cast<DismissFunction>(
        runtime->findNative(JavaRuntime::ALERT_CLASS, DISMISS_NATIVE, DISMISS_SIGNATURE));
    if (!dismissed) {
        stage::log("NativeAlert: no native %s registered; %s closed unanswered", DISMISS_NATIVE, id.c_str());
        // Still true: the alert was closed, though no native learns which button.
        return true;
    }
    JNIEnv* env = JavaRuntime::getEnv();
    jstring alertId = env->NewStringUTF(id.c_str());
    dismissed(env, runtime->findClass(JavaRuntime::ALERT_CLASS), alertId, buttonCode);
    // Otherwise the string would stay with this thread's environment until the thread ends.
    env->DeleteLocalRef(alertId);
    return true;
}

bool NativeAlertQueue::press(const std::string& id, const std::string& buttonText) {
    NativeAlert alert;
    // Without the empty test, blank text would match a button left blank.
    if (buttonText.empty() || !find(id, alert)) return false;
    // button2 is tested first, so equal labels count as positive.
    if (buttonText == alert.button2) return dismiss(id, BUTTON_POSITIVE);
    if (buttonText == alert.button1) return dismiss(id, BUTTON_NEGATIVE);
    if (buttonText == alert.button3) return dismiss(id, BUTTON_NEUTRAL);
    return false;
}

void NativeAlertQueue::setObserver(std::function<void()> observer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _observer = std::move(observer);
}

void NativeAlertQueue::clear() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _alerts.clear();
    }
    notify();
}

void NativeAlertQueue::notify() {
    std::function<void()> observer;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Copied under the lock and called outside it: the mutex is not recursive, and the
        // observer may call back into the queue or replace itself.
        observer = _observer;
    }
    if (observer) observer();
}

} // namespace java
