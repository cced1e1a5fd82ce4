/*
 * Turns a push notification into a native alert and opens its link when the user confirms.
 * onNotification only logs and queues; the fields are written later on the main thread, so they
 * need no lock. From there the notification is either offered at once or marked as pending until
 * the app returns to the foreground. Each alert has its own tag, which leads the callback back to
 * the right link.
 */
#include "Utils/ORVPushNotificationListener.h"

#include "stage/base/Log.h"
#include "stage/core/Application.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"

#include <rapidjson/document.h>

ORVPushNotificationListener* ORVPushNotificationListener::_instance = nullptr;

ORVPushNotificationListener* ORVPushNotificationListener::getInstance() {
    if (!_instance) _instance = new ORVPushNotificationListener();
    return _instance;
}

void ORVPushNotificationListener::onNotification(bool isActive, const std::string& text,
                                                 const std::string& data) {
    stage::log("OneSignal: message => %s", text.c_str());
    stage::log("OneSignal: additionalData => %s", data.c_str());
    // The service waits for us to return, so the work is handed over, not waited for.
    stage::Director* director = stage::Director::existingInstance();
    // Without a director there is no main-thread queue, so the notification is dropped.
    if (!director) return;
    // The strings are captured by value, because the references need not outlive this call.
    director->getScheduler()->runOnMainThread([this, isActive, text, data] {
        // There is room for one notification: a newer one replaces a pending one.
        message = text;
        additionalData = data;
        if (isActive)
            handlePush();
        else
            hasPendingPush = true;
    });
}

void ORVPushNotificationListener::notifyApplicationWillEnterForeground() {
    if (!hasPendingPush) return;
    handlePush();
    // Cleared even when handlePush found nothing it could show, so unusable data is not tried
    // again.
    hasPendingPush = false;
}

void ORVPushNotificationListener::handlePush() {
    rapidjson::Document doc;
    // Iterative parsing keeps deeply nested data from using up the call stack, and text that is
    // not valid in its encoding counts as a parse error.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(additionalData.data(),
                                                                                     additionalData.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
    auto url = doc.FindMember("url");
    auto title = doc.FindMember("title");
    if (url == doc.MemberEnd() || !url->value.IsString() || title == doc.MemberEnd() ||
        !title->value.IsString())
        return;
    // Tags count up from 0 and are used up only by notifications that pass the checks above, so
    // two open alerts keep separate links.
    const int tag = nextTag;
    ORVNativeAlert::showWithCallback(std::string(title->value.GetString(), title->value.GetStringLength()),
                                     message, "Cancel", "OK", "", tag, &ORVPushNotificationListener::openURL);
    pushLinks[tag] = std::string(url->value.GetString(), url->value.GetStringLength());
    ++nextTag;
}

void ORVPushNotificationListener::openURL(int tag, ORVNativeAlert::ButtonType button) {
    if (button != ORVNativeAlert::ButtonType::Positive) return;
    auto link = getInstance()->pushLinks.find(tag);
    // Only web links are opened (the opener refuses anything else).
    if (link != getInstance()->pushLinks.end()) stage::Application::openURL(link->second);
}
