#pragma once
// The book's listener of the push service: offers a notification's link in a native alert, at once
// when the app is in front, else when it comes to the foreground.

#include "Native/ORVNativeAlert.h"
#include "plugins/OneSignalListener.h"

#include <map>
#include <string>

class ORVPushNotificationListener : public plugins::OneSignalListener {
public:
    static ORVPushNotificationListener* getInstance();

    void onSendTag(bool, const std::string&, const std::string&) override {}
    void onGetTags(const std::string&) override {}
    void onIdsAvailable(const std::string&, const std::string&) override {}
    void onPostNotification(bool, const std::string&) override {}
    // Any thread: logs it and hands it to the main thread, where it is kept and, when the app is
    // in front, offered.
    void onNotification(bool isActive, const std::string& message,
                        const std::string& additionalData) override;

    // Main thread: offers a kept notification once.
    void notifyApplicationWillEnterForeground();
    // Main thread: shows the alert when the additional data is an object with string "url" and "title".
    void handlePush();
    // The alert's callback: "OK" opens the link shown under `tag`.
    static void openURL(int tag, ORVNativeAlert::ButtonType button);

    bool hasPendingPush = false;
    std::string message;
    std::string additionalData;
    std::map<int, std::string> pushLinks;
    int nextTag = 0;

private:
    ORVPushNotificationListener() = default;
    static ORVPushNotificationListener* _instance;
};
