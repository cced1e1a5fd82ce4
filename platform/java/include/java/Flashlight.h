#pragma once
// The desktop torch: there is none, so every switch is recorded with the engine clock's time.

#include <mutex>
#include <vector>

namespace java {

class Flashlight {
public:
    struct Switch {
        bool on = false;
        double time = 0; // engine clock, seconds
    };

    static void switchFlash(bool on);
    static bool isOn();
    static std::vector<Switch> history();
    static void reset();
};

} // namespace java
