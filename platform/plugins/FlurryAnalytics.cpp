/*
 * Writes analytics calls to the log and keeps one atomic flag that follows startSession and
 * endSession.
 */
#include "plugins/FlurryAnalytics.h"

#include "stage/base/Log.h"

#include <atomic>

namespace plugins {

namespace {
std::atomic<bool> sessionActive{false};
}

void FlurryAnalytics::init() {
    stage::log("Flurry: init");
}

void FlurryAnalytics::startSession() {
    sessionActive = true;
    stage::log("Flurry: session started");
}

void FlurryAnalytics::endSession() {
    sessionActive = false;
    stage::log("Flurry: session ended");
}

bool FlurryAnalytics::isSessionActive() {
    return sessionActive;
}

// Does not consult sessionActive, so an event is logged outside a session too.
void FlurryAnalytics::logEvent(const std::string& eventName) {
    stage::log("Flurry: event %s", eventName.c_str());
}

void FlurryAnalytics::reset() {
    sessionActive = false;
}

} // namespace plugins
