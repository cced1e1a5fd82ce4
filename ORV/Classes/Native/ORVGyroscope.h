#pragma once
// The tilt sensor as the parallax containers poll it; this platform reports no tilt.

#include "stage/base/Vec.h"

class ORVGyroscope {
public:
    void startGyroscope() {}
    void stopGyroscope() {}
    // Asks the Java side (its answer is not used) and returns (0, 0).
    stage::Vec2 getData();
};
