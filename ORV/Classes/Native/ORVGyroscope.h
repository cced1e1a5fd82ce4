#pragma once
// The tilt sensor as the parallax containers poll it; the platform's reading is (0, 0) unless a
// test or a touch script sets one.

#include "stage/base/Vec.h"

class ORVGyroscope {
public:
    void startGyroscope() {}
    void stopGyroscope() {}
    // Asks the Java side (its answer is not used) and returns the platform's tilt reading.
    stage::Vec2 getData();
};
