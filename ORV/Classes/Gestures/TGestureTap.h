#pragma once
// A tap: one click for a single tap, two for a double tap.

#include "Gestures/TGesture.h"

class TGestureTap : public TGesture {
public:
    virtual int getNumClicks() const { return numClicks; }
    virtual void setNumClicks(int value) { numClicks = value; }

protected:
    int numClicks = 0;
};
