#pragma once
// Analytics on the desktop: sessions and events are written to the log, nothing is sent.

#include <string>

namespace plugins {

class FlurryAnalytics {
public:
    static void init();
    static void startSession();
    static void endSession();
    static bool isSessionActive();
    static void logEvent(const std::string& eventName);
    static void reset();
};

} // namespace plugins
