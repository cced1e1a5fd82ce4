#pragma once
// Push notifications on the desktop. There is no push server: notifications come from a payload
// file (named on the command line) or from tests, and reach the listener the way the service
// delivers them.
//
// Threads: the listener's onNotification runs on a delivery thread of the service, never on the
// caller's; the delivering call waits until the listener has returned, so the listener must not
// wait for the main thread. Notifications that arrive before a listener is set are kept, in
// order, and delivered (the same way) when setListener is called.

#include "plugins/OneSignalListener.h"

#include <string>

namespace plugins {

class OneSignal {
public:
    static void init();
    // Whether the service itself shows notifications that arrive while the app is in front.
    static void setInFocusDisplaying(bool display);
    static bool isInFocusDisplaying();
    // Not owned; null removes it.
    static void setListener(OneSignalListener* listener);
    static void registerForPushNotifications();
    static bool isRegisteredForPushNotifications();

    static void deliverNotification(bool isActive, const std::string& message,
                                    const std::string& additionalData);
    // A JSON object: "message" (string), "additionalData" (an object, or its JSON text as a
    // string) and "isActive" (bool, false when missing: the notification that opened the app).
    // False, with a log line, when the file cannot be read or is not such an object.
    static bool deliverPayloadFile(const std::string& path);

    // Back to the state before init, without a listener or kept notifications (tests).
    static void reset();
};

} // namespace plugins
