/*
 * Keeps the on and off switches in one process-wide list under a mutex, oldest first, and takes
 * the current state from its last entry, so an empty list means off.
 */
#include "java/Flashlight.h"

#include "stage/base/Log.h"
#include "stage/core/Clock.h"

namespace java {

namespace {
std::mutex mutex;
std::vector<Flashlight::Switch> switches;
} // namespace

void Flashlight::switchFlash(bool on) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        switches.push_back(Switch{on, stage::Clock::nowSeconds()});
    }
    stage::log("Flashlight: %s", on ? "on" : "off");
}

bool Flashlight::isOn() {
    std::lock_guard<std::mutex> lock(mutex);
    return !switches.empty() && switches.back().on;
}

std::vector<Flashlight::Switch> Flashlight::history() {
    std::lock_guard<std::mutex> lock(mutex);
    // Returns a copy, made while the lock is held.
    return switches;
}

void Flashlight::reset() {
    std::lock_guard<std::mutex> lock(mutex);
    switches.clear();
}

} // namespace java
