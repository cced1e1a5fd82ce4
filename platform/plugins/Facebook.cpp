/*
 * Keeps one process-wide atomic flag that init sets and reset clears, so any thread may read it.
 */
#include "plugins/Facebook.h"

#include "stage/base/Log.h"

#include <atomic>

namespace plugins {

namespace {
std::atomic<bool> initialized{false};
}

void Facebook::init() {
    initialized = true;
    stage::log("Facebook: init");
}

bool Facebook::isInitialized() {
    return initialized;
}

void Facebook::reset() {
    initialized = false;
}

} // namespace plugins
