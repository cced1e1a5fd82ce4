#pragma once
// A finger held still: the threshold it reached, in seconds.

#include "Gestures/TGesture.h"

class TGestureLongPress : public TGesture {
public:
    virtual float getThreshold() const { return threshold; }
    virtual void setThreshold(float value) { threshold = value; }

protected:
    float threshold = 0.0f;
};
