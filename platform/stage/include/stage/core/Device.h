#pragma once
// Device services: vibration (recorded, since the desktop has none), the screen density and the
// tilt reading.

#include "stage/base/Vec.h"

#include <vector>

namespace stage {

class Device {
public:
    // Records a vibration of the given length and logs it.
    static void vibrate(float seconds);
    // The lengths of the vibrations so far, oldest first.
    static std::vector<float> getVibrations();
    static void clearVibrations();

    // Dots per inch of the screen; 160 unless set.
    static int getDPI();
    // Non-positive values restore the default.
    static void setDPI(int dpi);

    // The device's tilt as the motion sensor reports it; the desktop has no sensor, so it reads
    // (0, 0) unless a test or a touch script sets it.
    static Vec2 getTilt();
    static void setTilt(const Vec2& tilt);
};

} // namespace stage
