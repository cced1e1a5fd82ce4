#pragma once
// Two fingers closing or spreading: their distance now over their distance at the reference.

#include "Gestures/TGesture.h"

class TGesturePinch : public TGesture {
public:
    virtual float getScale() const { return scale; }
    virtual void setScale(float value) { scale = value; }

protected:
    float scale = 0.0f;
};
