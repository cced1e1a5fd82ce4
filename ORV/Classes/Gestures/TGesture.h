#pragma once
// What every recognised gesture carries: its id (counted per kind) and where it happened.

#include "stage/base/Ref.h"
#include "stage/base/Vec.h"

class TGesture : public stage::Ref {
public:
    virtual int getID() const { return id; }
    virtual void setID(int value) { id = value; }
    virtual stage::Vec2 getLocation() const { return location; }
    virtual void setLocation(const stage::Vec2& value) { location = value; }

protected:
    int id = 0;
    stage::Vec2 location;
};
