#pragma once
// A quick stroke: where the finger left and how long it was down, in seconds.

#include "Gestures/TGesture.h"

class TGestureSwipe : public TGesture {
public:
    virtual stage::Vec2 getEndLocation() const { return endLocation; }
    virtual void setEndLocation(const stage::Vec2& value) { endLocation = value; }
    virtual float getDuration() const { return duration; }
    virtual void setDuration(float value) { duration = value; }

protected:
    stage::Vec2 endLocation;
    float duration = 0.0f;
};
