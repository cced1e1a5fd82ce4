#pragma once
// The book's use of the plugin kit: the social kit, analytics and push notifications.

#include <string>

class ORVPushNotificationListener;

class ORVPlugins {
public:
    static void initSocial();
    static void initAnalytics();
    static void initPush();
    static void setPushInFocusDisplay(bool show);
    static void setPushListener(ORVPushNotificationListener* listener);
    static void registerForPushNotifications();
    static void startAnalyticsSession();
    static void endAnalyticsSession();
    static void logAnalyticsEvent(const std::string& name);
};
