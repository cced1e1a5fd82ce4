/*
 * Maps frame pixels to design units and turns raw touch input into touch events. The frame size,
 * the requested design size and the policy are the inputs from which updateDesignResolution
 * derives scales, viewport and effective design size, so a change to any of them has to go through
 * it. Touch input is converted to design points, matched by id to the Touch objects in _touches,
 * and sent to the Director's dispatcher.
 */
#include "stage/core/GLView.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/Touch.h"

#include <algorithm>
#include <cmath>

namespace stage {

GLView* GLView::create(const Size& frameSize) {
    auto* view = new GLView();
    if (view->initWithFrameSize(frameSize)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

GLView::~GLView() {
    for (auto& [id, touch] : _touches)
        touch->release();
}

bool GLView::initWithFrameSize(const Size& frameSize) {
    if (frameSize.width <= 0 || frameSize.height <= 0) return false;
    _frameSize = frameSize;
    // With design and frame equal, both scales come out as 1 and the viewport covers the frame
    // until a design size is set.
    _designResolutionSize = frameSize;
    _requestedDesignSize = frameSize;
    _policy = ResolutionPolicy::UNKNOWN;
    updateDesignResolution();
    return true;
}

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    _requestedDesignSize = Size(width, height);
    _policy = policy;
    updateDesignResolution();
}

// Starts from the requested size, not the last result, so repeated resizes do not accumulate
// changes. With a non-positive size the previous scales and viewport stay in force, which avoids
// dividing by zero.
void GLView::updateDesignResolution() {
    Size design = _requestedDesignSize;
    if (_frameSize.width <= 0 || _frameSize.height <= 0 || design.width <= 0 || design.height <= 0) return;
    float sx = _frameSize.width / design.width;
    float sy = _frameSize.height / design.height;
    // Take a 1920x1080 frame and a 960x640 design, so sx is 2 and sy 1.6875. NO_BORDER uses 2 and
    // SHOW_ALL 1.6875 on both axes; FIXED_HEIGHT widens the design to about 1137.8, and
    // FIXED_WIDTH lowers it to 540.
    switch (_policy) {
    case ResolutionPolicy::NO_BORDER:
        sx = sy = std::max(sx, sy);
        break;
    case ResolutionPolicy::SHOW_ALL:
        sx = sy = std::min(sx, sy);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        sx = sy;
        design.width = _frameSize.width / sx;
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        sy = sx;
        // frameH * designW / frameW
        design.height = _frameSize.height / sy;
        break;
    case ResolutionPolicy::EXACT_FIT:
    case ResolutionPolicy::UNKNOWN:
        break;
    }
    _scaleX = sx;
    _scaleY = sy;
    _designResolutionSize = design;
    float w = design.width * sx;
    float h = design.height * sy;
    // Centres the scaled design. In the same example NO_BORDER gives a 1280 high viewport at y
    // -100, and SHOW_ALL a 1620 wide one at x 150.
    _viewPortRect = Rect((_frameSize.width - w) / 2, (_frameSize.height - h) / 2, w, h);
}

Size GLView::getVisibleSize() const {
    // Only NO_BORDER lets the design reach past the frame, so only there is the visible part
    // smaller: 960x540 of 960x640 in the example, with its origin at y 50.
    if (_policy == ResolutionPolicy::NO_BORDER)
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        return Vec2((_designResolutionSize.width - visible.width) / 2,
                    (_designResolutionSize.height - visible.height) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const {
    return Rect(getVisibleOrigin(), getVisibleSize());
}

Vec2 GLView::convertFramePointToDesign(float x, float y) const {
    // Frame pixels (origin top-left) to design units (origin bottom-left).
    float dx = (x - _viewPortRect.origin.x) / _scaleX;
    // Measures downwards from the viewport's top edge, then flips. With the NO_BORDER example,
    // frame y 0 gives (0 + 100) / 2 = 50 and design y 590, the top of the visible area.
    float dyDown = (y - (_frameSize.height - _viewPortRect.getMaxY())) / _scaleY;
    return Vec2(dx, _designResolutionSize.height - dyDown);
}

// Ids that do not fit the phase are dropped: a second begin for a finger already down, or a move
// or end for an unknown one. If no touch remains, no event is sent.
void GLView::dispatchTouches(Phase phase, const std::vector<std::pair<int, Vec2>>& points) {
    std::vector<Touch*> touches;
    for (const auto& [id, point] : points) {
        auto it = _touches.find(id);
        if (phase == Phase::Began) {
            if (it != _touches.end()) continue; // already down
            auto* touch = new Touch();
            touch->setTouchInfo(id, point, _designResolutionSize.height);
            _touches[id] = touch;
            touches.push_back(touch);
        } else {
            if (it == _touches.end()) continue;
            it->second->setTouchInfo(id, point, _designResolutionSize.height);
            touches.push_back(it->second);
        }
    }
    if (touches.empty()) return;

    // Callbacks may feed in more input and end these touches, so each is held until the cleanup
    // below is done.
    for (Touch* t : touches)
        t->retain();
    auto* event = new EventTouch();
    event->setTouches(touches);
    switch (phase) {
    case Phase::Began:
        event->setEventCode(EventTouch::EventCode::BEGAN);
        break;
    case Phase::Moved:
        event->setEventCode(EventTouch::EventCode::MOVED);
        break;
    case Phase::Ended:
        event->setEventCode(EventTouch::EventCode::ENDED);
        break;
    case Phase::Cancelled:
        event->setEventCode(EventTouch::EventCode::CANCELLED);
        break;
    }
    Director::getInstance()->getEventDispatcher()->dispatchEvent(event);
    event->release();

    // The map gives up its own reference only after delivery. The pointer comparison matters
    // because a callback may have ended this touch and begun a new one under the same id, which
    // must stay.
    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        for (Touch* t : touches) {
            auto it = _touches.find(t->getID());
            if (it != _touches.end() && it->second == t) {
                _touches.erase(it);
                t->release();
            }
        }
    }
    for (Touch* t : touches)
        t->release();
}

namespace {
// The three arrays must hold at least count elements. A count of zero or less yields an empty
// list, so nothing is dispatched.
std::vector<std::pair<int, Vec2>> framePoints(const GLView& view, int count, const int ids[],
                                              const float xs[], const float ys[]) {
    std::vector<std::pair<int, Vec2>> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(ids[i], view.convertFramePointToDesign(xs[i], ys[i]));
    return points;
}
} // namespace

void GLView::handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
    dispatchTouches(Phase::Began, framePoints(*this, count, ids, xs, ys));
}
void GLView::handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
    dispatchTouches(Phase::Moved, framePoints(*this, count, ids, xs, ys));
}
void GLView::handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
    dispatchTouches(Phase::Ended, framePoints(*this, count, ids, xs, ys));
}
void GLView::handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
    dispatchTouches(Phase::Cancelled, framePoints(*this, count, ids, xs, ys));
}

// Unlike the handleTouches calls, the inject calls take design units and skip the frame
// conversion.
void GLView::injectTouchBegin(int id, const Vec2& p) {
    dispatchTouches(Phase::Began, {{id, p}});
}
void GLView::injectTouchMove(int id, const Vec2& p) {
    dispatchTouches(Phase::Moved, {{id, p}});
}
void GLView::injectTouchEnd(int id, const Vec2& p) {
    dispatchTouches(Phase::Ended, {{id, p}});
}
void GLView::injectTouchCancel(int id, const Vec2& p) {
    dispatchTouches(Phase::Cancelled, {{id, p}});
}

} // namespace stage
