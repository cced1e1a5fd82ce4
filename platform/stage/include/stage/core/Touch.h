#pragma once
// One finger on the screen, with a stable identity for its whole life.

#include "stage/base/Ref.h"
#include "stage/base/Vec.h"

namespace stage {

class Touch : public Ref {
public:
    Touch() = default;

    int getID() const { return _id; }
    // World (design) coordinates, origin bottom-left, y up.
    Vec2 getLocation() const { return _point; }
    Vec2 getPreviousLocation() const { return _previousPoint; }
    Vec2 getStartLocation() const { return _startPoint; }
    // Location minus previous location.
    Vec2 getDelta() const { return _point - _previousPoint; }
    // Design coordinates with the origin top-left, y down (as the screen reports them).
    Vec2 getLocationInView() const;
    Vec2 getPreviousLocationInView() const;
    Vec2 getStartLocationInView() const;

    // Set by the view as the finger moves.
    void setTouchInfo(int id, const Vec2& point, float designHeight);
    void moveTo(const Vec2& point);

private:
    int _id = 0;
    bool _started = false;
    float _designHeight = 0.0f;
    Vec2 _point;
    Vec2 _previousPoint;
    Vec2 _startPoint;
};

} // namespace stage
