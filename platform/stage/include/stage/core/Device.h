#pragma once
// Device services: vibration (recorded, since the desktop has none) and the screen density.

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
};

} // namespace stage
