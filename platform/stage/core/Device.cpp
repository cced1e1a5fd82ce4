/*
 * Stands in for device hardware with values held in memory: vibration requests are logged and
 * recorded, while screen density and tilt return what was last set. Locks or atomics guard this
 * state, so different threads may use it.
 */
#include "stage/core/Device.h"

#include "stage/base/Log.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace stage {

namespace {
constexpr int kDefaultDPI = 160;
std::mutex vibrationMutex;
std::vector<float> vibrations;
std::atomic<int> dpi{kDefaultDPI};
std::mutex tiltMutex;
Vec2 tilt;
} // namespace

void Device::vibrate(float seconds) {
    // NaN, infinite, zero and negative durations are dropped without being recorded.
    if (!std::isfinite(seconds) || seconds <= 0.0f) return;
    log("Device: vibrate for %.3g s", seconds);
    std::lock_guard<std::mutex> lock(vibrationMutex);
    vibrations.push_back(seconds);
}

// Returns a copy, so the caller can read it without the lock while new entries arrive.
std::vector<float> Device::getVibrations() {
    std::lock_guard<std::mutex> lock(vibrationMutex);
    return vibrations;
}

void Device::clearVibrations() {
    std::lock_guard<std::mutex> lock(vibrationMutex);
    vibrations.clear();
}

int Device::getDPI() {
    return dpi.load();
}

void Device::setDPI(int value) {
    // Zero or a negative value restores the default density.
    dpi.store(value > 0 ? value : kDefaultDPI);
}

Vec2 Device::getTilt() {
    std::lock_guard<std::mutex> lock(tiltMutex);
    return tilt;
}

void Device::setTilt(const Vec2& value) {
    std::lock_guard<std::mutex> lock(tiltMutex);
    tilt = value;
}

} // namespace stage
