#pragma once
// The device kind, "ipad" for tablet-shaped screens and "iphone" for phone-shaped ones.

#include <string>

class ORVDevice {
public:
    // Reads the view's frame size and content scale factor; valid once the view exists.
    static std::string getCurrentDevice();
};
