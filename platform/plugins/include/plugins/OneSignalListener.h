#pragma once
// What the push service tells its listener. Calls arrive on the push service's delivery thread.

#include <string>

namespace plugins {

class OneSignalListener {
public:
    virtual ~OneSignalListener() = default;

    virtual void onSendTag(bool success, const std::string& key, const std::string& message) = 0;
    virtual void onGetTags(const std::string& jsonString) = 0;
    virtual void onIdsAvailable(const std::string& userId, const std::string& pushToken) = 0;
    virtual void onPostNotification(bool success, const std::string& message) = 0;
    // isActive: the app was in front when it arrived. additionalData: the payload's JSON text.
    virtual void onNotification(bool isActive, const std::string& message,
                                const std::string& additionalData) = 0;
};

} // namespace plugins
