#pragma once
// The one clock of the engine: real (steady) time in a window, simulated in headless runs.
// Every "now" the book reads comes from here, so headless runs are deterministic.

#include <cstdint>

namespace stage {

class Clock {
public:
    // In simulated mode time only moves through advance(); the director advances it by the
    // frame interval every frame.
    static void setSimulated(bool simulated);
    static bool isSimulated();
    static void advance(double seconds);

    static double nowSeconds();
    static int64_t nowMilliseconds();
    static int64_t nowMicroseconds();
};

} // namespace stage
