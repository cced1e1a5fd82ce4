/*
 * Keeps a touch's start, previous and current points, and flips y against the design height to
 * give view locations measured from the top.
 */
#include "stage/core/Touch.h"

namespace stage {

void Touch::setTouchInfo(int id, const Vec2& point, float designHeight) {
    _id = id;
    _designHeight = designHeight;
    // On the first call previous equals current, so no movement is reported.
    _previousPoint = _started ? _point : point;
    _point = point;
    if (!_started) {
        _startPoint = point;
        _started = true;
    }
}

void Touch::moveTo(const Vec2& point) {
    _previousPoint = _point;
    _point = point;
}

Vec2 Touch::getLocationInView() const {
    return {_point.x, _designHeight - _point.y};
}
Vec2 Touch::getPreviousLocationInView() const {
    return {_previousPoint.x, _designHeight - _previousPoint.y};
}
Vec2 Touch::getStartLocationInView() const {
    return {_startPoint.x, _designHeight - _startPoint.y};
}

} // namespace stage
