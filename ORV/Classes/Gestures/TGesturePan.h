#pragma once
// A one-finger drag: the finger's movement since its previous move event.

#include "Gestures/TGesture.h"

class TGesturePan : public TGesture {
public:
    virtual stage::Vec2 getTranslation() const { return translation; }
    virtual void setTranslation(const stage::Vec2& value) { translation = value; }

protected:
    stage::Vec2 translation;
};
