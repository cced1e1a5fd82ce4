#pragma once
// Two fingers turning: the angle in degrees, clockwise positive.

#include "Gestures/TGesture.h"

class TGestureRotation : public TGesture {
public:
    virtual float getRotation() const { return rotation; }
    virtual void setRotation(float value) { rotation = value; }

protected:
    float rotation = 0.0f;
};
