/*
 * Forwards each call to the matching plugin: Facebook for the social kit, Flurry for analytics and
 * OneSignal for push notifications. Nothing is stored or checked here, so the order of calls, such
 * as initialising a kit before using it, is up to the caller.
 */
#include "Native/ORVPlugins.h"

#include "Utils/ORVPushNotificationListener.h"
#include "plugins/Facebook.h"
#include "plugins/FlurryAnalytics.h"
#include "plugins/OneSignal.h"

void ORVPlugins::initSocial() {
    plugins::Facebook::init();
}
void ORVPlugins::initAnalytics() {
    plugins::FlurryAnalytics::init();
}
void ORVPlugins::initPush() {
    plugins::OneSignal::init();
}
void ORVPlugins::setPushInFocusDisplay(bool show) {
    plugins::OneSignal::setInFocusDisplaying(show);
}
void ORVPlugins::setPushListener(ORVPushNotificationListener* listener) {
    plugins::OneSignal::setListener(listener);
}
void ORVPlugins::registerForPushNotifications() {
    plugins::OneSignal::registerForPushNotifications();
}
void ORVPlugins::startAnalyticsSession() {
    plugins::FlurryAnalytics::startSession();
}
void ORVPlugins::endAnalyticsSession() {
    plugins::FlurryAnalytics::endSession();
}
void ORVPlugins::logAnalyticsEvent(const std::string& name) {
    plugins::FlurryAnalytics::logEvent(name);
}
