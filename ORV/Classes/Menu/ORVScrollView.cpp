/*
 * Scrolls a large inner container inside a clipped view, by dragging, by timed scrolls and by
 * jumps. Child and layout calls are forwarded to that container, so initRenderer() must have
 * created it before they are used. Touches reach the drag logic directly, or through
 * interceptTouchEvent() when a child widget holds them; a release then starts a bounce back or a
 * glide from the sampled finger speed. update() advances a running scroll frame by frame. The
 * movement ends in setInnerContainerPosition(), which marks the cached overshoot as stale and
 * sends the events.
 */
#include "Menu/ORVScrollView.h"

#include "Menu/NodeEdges.h"
#include "stage/base/Log.h"
#include "stage/core/Clock.h"
#include "stage/core/Device.h"
#include "stage/core/Director.h"
#include "stage/core/GLView.h"
#include "stage/core/Touch.h"

#include <algorithm>
#include <cmath>

using namespace stage;

namespace {
// A length on the screen in inches: points through the frame's scale and the screen's density.
float pointsToInches(const Vec2& points) {
    // Each axis is scaled on its own before the length is taken, as the two scales may differ.
    // With a scale of 2 and 320 dpi, 16 points become 0.1 inch. Without a view the scale counts as
    // 1, and the density is held at 1 or more so that the division is defined.
    GLView* view = Director::getInstance()->getOpenGLView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    const float dpi = static_cast<float>(std::max(1, Device::getDPI()));
    return Vec2(points.x * scaleX / dpi, points.y * scaleY / dpi).length();
}

// The exact comparison suffices for overshoots: getHowMuchOutOfBoundary() leaves an axis untouched
// unless an edge is crossed.
bool isZero(const Vec2& v) {
    return v.x == 0 && v.y == 0;
}
} // namespace

ORVScrollView* ORVScrollView::create() {
    return createRef<ORVScrollView>();
}

ORVScrollView::ORVScrollView() = default;
ORVScrollView::~ORVScrollView() = default;

// _innerContainer is used below, so the base init has to have gone through initRenderer() by then.
bool ORVScrollView::init() {
    if (!Layout::init()) return false;
    setTouchEnabled(true);
    setPropagateTouchEvents(false);
    setClippingType(ClippingType::SCISSOR);
    setClippingEnabled(true);
    // The container covers at least the whole view, so presses are left to the view, which needs
    // them for dragging.
    _innerContainer->setTouchEnabled(false);
    return true;
}

// The container goes in as a protected child because addChild() is overridden to forward to the
// container, which would then be added to itself.
void ORVScrollView::initRenderer() {
    Layout::initRenderer();
    _innerContainer = Layout::create();
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    addProtectedChild(_innerContainer, 1, 1);
}

// ---- Children ------------------------------------------------------------------------------

void ORVScrollView::addChild(Node* child) {
    // The null test is needed here since the z order and tag are read from the child before
    // forwarding.
    if (child) addChild(child, child->getLocalZOrder(), child->getTag());
}

void ORVScrollView::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->getTag());
}

void ORVScrollView::addChild(Node* child, int localZOrder, int tag) {
    _innerContainer->addChild(child, localZOrder, tag);
}

void ORVScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _innerContainer->addChild(child, localZOrder, name);
}

Node* ORVScrollView::getChildByTag(int tag) const {
    return _innerContainer->getChildByTag(tag);
}

Node* ORVScrollView::getChildByName(const std::string& name) const {
    return _innerContainer->getChildByName(name);
}

// Callers see the container's children; the container itself is not in this list.
const std::vector<Node*>& ORVScrollView::getChildren() const {
    return _innerContainer->getChildren();
}

std::size_t ORVScrollView::getChildrenCount() const {
    return _innerContainer->getChildrenCount();
}

void ORVScrollView::removeChild(Node* child, bool cleanup) {
    _innerContainer->removeChild(child, cleanup);
}

void ORVScrollView::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void ORVScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

// ---- Life, layout, focus -------------------------------------------------------------------

void ORVScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

void ORVScrollView::update(float dt) {
    // The update stays scheduled from onEnter() on, so starting or stopping a scroll only takes a
    // change of _autoScrolling.
    if (_autoScrolling) processAutoScrolling(dt);
}

// The type is kept by the container alone, and getLayoutType() reads it back from there.
void ORVScrollView::setLayoutType(Type type) {
    _innerContainer->setLayoutType(type);
}

Layout::Type ORVScrollView::getLayoutType() const {
    return _innerContainer->getLayoutType();
}

void ORVScrollView::doLayout() {
    // The inner container arranges the children itself.
    _doLayoutDirty = false;
}

// In a linear layout the container does the arranging, so it also knows the order of focus; for
// other types the base search is used.
Widget* ORVScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const Type type = getLayoutType();
    if (type == Type::VERTICAL || type == Type::HORIZONTAL)
        return _innerContainer->findNextFocusedWidget(direction, current);
    return Layout::findNextFocusedWidget(direction, current);
}

// Keeps the container at least as large as the view and puts it back at the top. Without a
// container the boundaries are left as they are.
void ORVScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    if (!_innerContainer) return;
    const Size& size = getContentSize();
    // The boundaries are set before the container is moved, because the move tests the edges
    // against them.
    _topBoundary = size.height;
    _rightBoundary = size.width;
    const Size inner = _innerContainer->getContentSize();
    _innerContainer->setContentSize(
        Size(std::max(inner.width, size.width), std::max(inner.height, size.height)));
    // Aligns the container's top with the view's top: a view 400 high with a container 1000 high
    // gives y = -600.
    setInnerContainerPosition(Vec2(0, size.height - _innerContainer->getContentSize().height));
}

// ---- Inner container -----------------------------------------------------------------------

void ORVScrollView::setInnerContainerSize(const Size& size) {
    // Sizes below the view's are raised to it, axis by axis. getHowMuchOutOfBoundary() counts on
    // this: it corrects one edge per axis, and a smaller container could miss both edges at once.
    const Size& view = getContentSize();
    float width = size.width;
    float height = size.height;
    if (size.width < view.width) {
        log("Inner width <= scrollview width, it will be force sized!");
        width = view.width;
    }
    if (size.height < view.height) {
        log("Inner height <= scrollview height, it will be force sized!");
        height = view.height;
    }
    _innerContainer->setContentSize(Size(width, height));
    Vec2 p = _innerContainer->getPosition();
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    if (nodeedges::left(_innerContainer) - view.width / 2 != 0) p.x = anchor.x * width;
    // Keeps the top edge at the view's top when the height changes, whatever the anchor. For a
    // view of 400 and a height of 1000, an anchor of 0 gives -600 and an anchor of 0.5 gives -100.
    if (nodeedges::bottom(_innerContainer) + height != view.height)
        p.y = view.height - (1.0f - anchor.y) * height;
    setInnerContainerPosition(p);
}

const Size& ORVScrollView::getInnerContainerSize() const {
    return _innerContainer->getContentSize();
}

// Drags, jumps and timed scrolls pass through here. An unchanged position returns at once and
// sends no events; otherwise, with bouncing on, a bounce event goes out for each edge that is
// overshot, on every move made beyond it.
void ORVScrollView::setInnerContainerPosition(const Vec2& position) {
    if (position == _innerContainer->getPosition()) return;
    _innerContainer->setPosition(position);
    // Must come before the edge tests below, which would otherwise answer from the overshoot of
    // the old position.
    _outOfBoundaryAmountDirty = true;
    if (_bounceEnabled)
        for (MoveDirection edge :
             {MoveDirection::TOP, MoveDirection::BOTTOM, MoveDirection::LEFT, MoveDirection::RIGHT})
            if (isOutOfBoundary(edge)) processScrollEvent(edge, true);
    // Not a legacy event: the target/selector listener does not hear it.
    RefPtr<ORVScrollView> keep(this);
    if (_scrollViewEventCallback) {
        // Calling a copy lets the listener replace the callback from inside the call without
        // destroying the function that is running.
        auto callback = _scrollViewEventCallback;
        callback(this, EventType::CONTAINER_MOVED);
    }
    if (_eventCallback) {
        auto callback = _eventCallback;
        callback(this, static_cast<int>(EventType::CONTAINER_MOVED));
    }
}

const Vec2& ORVScrollView::getInnerContainerPosition() const {
    return _innerContainer->getPosition();
}

// Returns the move that would bring the container back in bounds after a shift by `addition`, or
// zero when it is in bounds. Only the answer for a zero shift is cached, so trial shifts leave the
// cache alone.
Vec2 ORVScrollView::getHowMuchOutOfBoundary(const Vec2& addition) {
    const bool zero = isZero(addition);
    if (zero && !_outOfBoundaryAmountDirty) return _outOfBoundaryAmount;
    const float halfWidth = getContentSize().width / 2;
    const float left = nodeedges::left(_innerContainer);
    const float bottom = nodeedges::bottom(_innerContainer);
    const Size& inner = _innerContainer->getContentSize();
    Vec2 result;
    // Horizontal edges are measured from half the view's width, unlike the vertical ones, so the
    // same offset has to be taken off in scrollChildren().
    const float l = left - halfWidth + addition.x;
    if (l > _leftBoundary) {
        result.x = _leftBoundary - l;
    } else {
        const float r = left + inner.width - halfWidth + addition.x;
        if (r < _rightBoundary) result.x = _rightBoundary - r;
    }
    // A top edge at 370 with the boundary at 400 gives +30, an upward correction. A bottom edge at
    // 30 with the boundary at 0 gives -30. The top is tested first and the bottom only if the top
    // is in order.
    const float t = bottom + inner.height + addition.y;
    if (t < _topBoundary) {
        result.y = _topBoundary - t;
    } else {
        const float b = bottom + addition.y;
        if (b > _bottomBoundary) result.y = _bottomBoundary - b;
    }
    if (zero) {
        _outOfBoundaryAmount = result;
        _outOfBoundaryAmountDirty = false;
    }
    return result;
}

// The sign of the correction names the edge: a gap at the top needs an upward move, so y is
// positive, and a gap at the right needs a move to the right, so x is positive.
bool ORVScrollView::isOutOfBoundary(MoveDirection edge) {
    const Vec2 out = getHowMuchOutOfBoundary(Vec2::ZERO);
    switch (edge) {
    case MoveDirection::TOP:
        return out.y > 0;
    case MoveDirection::BOTTOM:
        return out.y < 0;
    case MoveDirection::LEFT:
        return out.x < 0;
    case MoveDirection::RIGHT:
        return out.x > 0;
    }
    return false;
}

bool ORVScrollView::isOutOfBoundary() {
    return !isZero(getHowMuchOutOfBoundary(Vec2::ZERO));
}

// Drops the axis the view does not scroll along. BOTH and NONE leave the vector as it is.
Vec2 ORVScrollView::flattenVectorByDirection(const Vec2& vector) const {
    Vec2 result = vector;
    if (_direction == Direction::VERTICAL) result.x = 0;
    if (_direction == Direction::HORIZONTAL) result.y = 0;
    return result;
}

// The shift is relative and limited to the scroll direction. `canStartBounceBack` is for moves
// that finish a movement; a bounce started in the middle of a drag would pull against the finger.
void ORVScrollView::moveInnerContainer(const Vec2& delta, bool canStartBounceBack) {
    setInnerContainerPosition(_innerContainer->getPosition() + flattenVectorByDirection(delta));
    if (_bounceEnabled && canStartBounceBack) startBounceBackIfNeeded();
}

// ---- Scrolling to a place ------------------------------------------------------------------

namespace {
// The destination of the corner and both-direction operations needs both axes.
bool scrollsBoth(ORVScrollView::Direction direction) {
    // Logs the refusal, so a corner scroll on a view of one direction leaves a trace and moves
    // nothing.
    if (direction == ORVScrollView::Direction::BOTH) return true;
    log("Scroll direction is not both!");
    return false;
}
} // namespace

void ORVScrollView::scrollToBottom(float time, bool attenuated) {
    // A y of 0 is the bottom end of the range and view height minus container height is the top
    // end, for example -600 for 400 and 1000.
    startAutoScrollToDestination(Vec2(getInnerContainerPosition().x, 0), time, attenuated);
}

void ORVScrollView::scrollToTop(float time, bool attenuated) {
    const float h = getContentSize().height;
    startAutoScrollToDestination(Vec2(getInnerContainerPosition().x, h - getInnerContainerSize().height),
                                 time, attenuated);
}

void ORVScrollView::scrollToLeft(float time, bool attenuated) {
    startAutoScrollToDestination(Vec2(getContentSize().width / 2, getInnerContainerPosition().y), time,
                                 attenuated);
}

void ORVScrollView::scrollToRight(float time, bool attenuated) {
    const float w = getContentSize().width;
    startAutoScrollToDestination(Vec2(w - getInnerContainerSize().width, getInnerContainerPosition().y), time,
                                 attenuated);
}

void ORVScrollView::scrollToTopLeft(float time, bool attenuated) {
    if (!scrollsBoth(_direction)) return;
    startAutoScrollToDestination(Vec2(0, getContentSize().height - getInnerContainerSize().height), time,
                                 attenuated);
}

void ORVScrollView::scrollToTopRight(float time, bool attenuated) {
    if (!scrollsBoth(_direction)) return;
    const Size& view = getContentSize();
    const Size& inner = getInnerContainerSize();
    startAutoScrollToDestination(Vec2(view.width - inner.width, view.height - inner.height), time,
                                 attenuated);
}

void ORVScrollView::scrollToBottomLeft(float time, bool attenuated) {
    if (!scrollsBoth(_direction)) return;
    startAutoScrollToDestination(Vec2::ZERO, time, attenuated);
}

void ORVScrollView::scrollToBottomRight(float time, bool attenuated) {
    if (!scrollsBoth(_direction)) return;
    startAutoScrollToDestination(Vec2(getContentSize().width - getInnerContainerSize().width, 0), time,
                                 attenuated);
}

// 0 percent is the top and 100 the bottom. With heights of 400 and 1000, minY is -600 and 25
// percent gives -600 + 150 = -450. The percentage is not limited here, so 120 aims at +120, past
// the bottom.
void ORVScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    const float minY = getContentSize().height - getInnerContainerSize().height;
    startAutoScrollToDestination(Vec2(getInnerContainerPosition().x, minY - percent * minY / 100.0f), time,
                                 attenuated);
}

void ORVScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    // The sign is turned because the container moves left to show what lies to the right: with 600
    // points of spare width, 25 percent gives x = -150.
    const float w = getInnerContainerSize().width - getContentSize().width;
    startAutoScrollToDestination(Vec2(-(percent * w / 100.0f), getInnerContainerPosition().y), time,
                                 attenuated);
}

void ORVScrollView::scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated) {
    // Unlike the corner scrolls, this returns without a log entry when the direction is not BOTH.
    if (_direction != Direction::BOTH) return;
    const float minY = getContentSize().height - getInnerContainerSize().height;
    const float w = getInnerContainerSize().width - getContentSize().width;
    startAutoScrollToDestination(Vec2(-(percent.x * w / 100.0f), minY - percent.y * minY / 100.0f), time,
                                 attenuated);
}

void ORVScrollView::jumpToBottom() {
    jumpToDestination(Vec2(getInnerContainerPosition().x, 0));
}

void ORVScrollView::jumpToTop() {
    jumpToDestination(
        Vec2(getInnerContainerPosition().x, getContentSize().height - getInnerContainerSize().height));
}

void ORVScrollView::jumpToLeft() {
    jumpToDestination(Vec2(0, getInnerContainerPosition().y));
}

void ORVScrollView::jumpToRight() {
    jumpToDestination(
        Vec2(getContentSize().width - getInnerContainerSize().width, getInnerContainerPosition().y));
}

void ORVScrollView::jumpToTopLeft() {
    if (!scrollsBoth(_direction)) return;
    jumpToDestination(Vec2(0, getContentSize().height - getInnerContainerSize().height));
}

void ORVScrollView::jumpToTopRight() {
    if (!scrollsBoth(_direction)) return;
    const Size& view = getContentSize();
    const Size& inner = getInnerContainerSize();
    jumpToDestination(Vec2(view.width - inner.width, view.height - inner.height));
}

void ORVScrollView::jumpToBottomLeft() {
    if (!scrollsBoth(_direction)) return;
    jumpToDestination(Vec2::ZERO);
}

void ORVScrollView::jumpToBottomRight() {
    if (!scrollsBoth(_direction)) return;
    jumpToDestination(Vec2(getContentSize().width - getInnerContainerSize().width, 0));
}

void ORVScrollView::jumpToPercentVertical(float percent) {
    const float minY = getContentSize().height - getInnerContainerSize().height;
    jumpToDestination(Vec2(getInnerContainerPosition().x, minY - percent * minY / 100.0f));
}

void ORVScrollView::jumpToPercentHorizontal(float percent) {
    const float w = getInnerContainerSize().width - getContentSize().width;
    jumpToDestination(Vec2(-(percent * w / 100.0f), getInnerContainerPosition().y));
}

void ORVScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    if (_direction != Direction::BOTH) return;
    const float minY = getContentSize().height - getInnerContainerSize().height;
    const float w = getInnerContainerSize().width - getContentSize().width;
    jumpToDestination(Vec2(-(percent.x * w / 100.0f), minY - percent.y * minY / 100.0f));
}

// The running scroll is stopped before the move, not after it, because the move may start a bounce
// back that has to go on running.
void ORVScrollView::jumpToDestination(const Vec2& destination) {
    _autoScrolling = false;
    moveInnerContainer(destination - getInnerContainerPosition(), true);
}

// ---- Auto scrolling ------------------------------------------------------------------------

void ORVScrollView::startAutoScrollToDestination(const Vec2& destination, float time, bool attenuated) {
    // Destinations become distances from the current position, so an axis dropped by the direction
    // filter simply stays where it is.
    startAutoScroll(destination - getInnerContainerPosition(), time, attenuated);
}

// Sets up the state that processAutoScrolling() reads and replaces any scroll already running. The
// path is a fixed start plus a share of the total distance, so frame errors do not add up.
void ORVScrollView::startAutoScroll(const Vec2& deltaMove, float time, bool attenuated) {
    _autoScrolling = true;
    _autoScrollTargetDelta = flattenVectorByDirection(deltaMove);
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = getInnerContainerPosition();
    _autoScrollTotalTime = time;
    _autoScrollAccumulatedTime = 0;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2::ZERO;
    // A scroll that begins outside, such as a bounce back, is marked as already out; otherwise its
    // first frame would count as leaving the bounds and brake it.
    if (isOutOfBoundary()) _autoScrollCurrentlyOutOfBoundary = true;
}

// The duration is the fourth root of speed / 5, so faster flicks glide only a little longer: 80
// points a second give 2 seconds, and 1280 give 4.
void ORVScrollView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    const float time = std::sqrt(std::sqrt(initialVelocity.length() / 5.0f));
    startAutoScroll(deltaMove, time, true);
}

// The speed sets both the distance, through the multiplier, and the duration.
void ORVScrollView::startInertiaScroll(const Vec2& touchMoveVelocity) {
    startAttenuatingAutoScroll(touchMoveVelocity * _dragInertiaMultiplier, touchMoveVelocity);
}

// Returns true only when a scroll was started; handleReleaseLogic() uses this to skip the glide.
bool ORVScrollView::startBounceBackIfNeeded() {
    if (!_bounceEnabled) return false;
    const Vec2 back = getHowMuchOutOfBoundary(Vec2::ZERO);
    if (isZero(back)) return false;
    startAutoScroll(back, _bounceBackDuration, true);
    return true;
}

// Braking starts on the step from inside to outside and then lasts until startAutoScroll() resets
// it. A scroll that started outside is not braked on its way in, but is once it has been inside
// and leaves again.
bool ORVScrollView::isNecessaryAutoScrollBrake() {
    if (_autoScrollBraking) return true;
    if (isOutOfBoundary()) {
        // Leaving the bounds: brake from here.
        if (!_autoScrollCurrentlyOutOfBoundary) {
            _autoScrollCurrentlyOutOfBoundary = true;
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = getInnerContainerPosition();
            return true;
        }
    } else {
        _autoScrollCurrentlyOutOfBoundary = false;
    }
    return false;
}

// Moves a running scroll on by one frame. The brake has to be decided first, as it changes both
// the clock and the distance.
void ORVScrollView::processAutoScrolling(float dt) {
    const float brakingFactor = isNecessaryAutoScrollBrake() ? 0.03f : 1.0f;
    // Braking makes the scroll's time run about 33 times faster: a frame of 0.016 seconds counts
    // as 0.53, so the overshoot is over within a few frames.
    _autoScrollAccumulatedTime += dt / brakingFactor;
    // A scroll without duration arrives in its first frame.
    float progress = 1.0f;
    if (_autoScrollTotalTime > 0)
        progress = std::min(1.0f, _autoScrollAccumulatedTime / _autoScrollTotalTime);
    if (_autoScrollAttenuate) {
        // The fifth power gives a fast start and a slow finish: at half the time, (-0.5)^5 + 1
        // puts the container at about 97 percent of the way.
        const float rest = progress - 1.0f;
        progress = rest * rest * rest * rest * rest + 1.0f;
    }
    Vec2 next = _autoScrollStartPosition + _autoScrollTargetDelta * progress;
    // The exact test works because progress is capped at 1 and the curve maps 1 to exactly 1.
    bool reached = progress == 1.0f;
    if (_bounceEnabled) {
        // While braking, only 3 percent of the way beyond the braking point is travelled: 100
        // points become 3. With a factor of 1 this leaves the target unchanged.
        next = _autoScrollBrakingStartPosition + (next - _autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        // Without bouncing, the target is pulled back onto the edge and the scroll ends there,
        // even if time is left.
        const Vec2 correction = getHowMuchOutOfBoundary(next - getInnerContainerPosition());
        if (!isZero(correction)) {
            next += correction;
            reached = true;
        }
    }
    // Cleared before the last move, because that move may start a bounce back, which sets the flag
    // again.
    if (reached) _autoScrolling = false;
    moveInnerContainer(next - getInnerContainerPosition(), reached);
}

// ---- Dragging ------------------------------------------------------------------------------

void ORVScrollView::scrollChildren(const Vec2& delta) {
    // One drag step: scales the finger's movement, limits it at the edges, moves the container and
    // then reports scrolling and the edges reached.
    Vec2 move = delta * _dragMultiplier;
    if (_bounceEnabled) {
        // Beyond an edge the container follows the finger half as far.
        const Vec2 out = getHowMuchOutOfBoundary(Vec2::ZERO);
        if (out.x != 0) move.x *= 0.5f;
        if (out.y != 0) move.y *= 0.5f;
    } else {
        // Shortens the step to end on the edge. With the bottom edge at -8 and the boundary at 0,
        // a step of 10 becomes 8.
        move += getHowMuchOutOfBoundary(move);
    }

    const float halfWidth = getContentSize().width / 2;
    const Size& inner = getInnerContainerSize();
    // The edges are read before the move, since the tests below add the step to them; read
    // afterwards, the step would count twice.
    const float left = nodeedges::left(_innerContainer);
    const float bottom = nodeedges::bottom(_innerContainer);
    bool toBottom = false, toTop = false, toLeft = false, toRight = false;
    // An edge counts as reached when the step goes towards it and lands on or beyond it: from -8,
    // a step of 8 or more reports the bottom. A step of zero reports nothing, so a container
    // resting on an edge does not repeat the event.
    if (move.y > 0 && bottom + move.y >= _bottomBoundary)
        toBottom = true;
    else if (move.y < 0 && bottom + inner.height + move.y <= _topBoundary)
        toTop = true;
    if (move.x < 0 && left + inner.width - halfWidth + move.x <= _rightBoundary)
        toRight = true;
    else if (move.x > 0 && left - halfWidth + move.x >= _leftBoundary)
        toLeft = true;

    // No bounce back here: the finger is still down, and handleReleaseLogic() starts it when the
    // finger lifts.
    moveInnerContainer(move, false);
    if (!isZero(move)) processScrollingEvent();
    if (toBottom) processScrollEvent(MoveDirection::BOTTOM, false);
    if (toTop) processScrollEvent(MoveDirection::TOP, false);
    if (toLeft) processScrollEvent(MoveDirection::LEFT, false);
    if (toRight) processScrollEvent(MoveDirection::RIGHT, false);
}

// A press catches a scroll in progress and drops the old samples, so the next release measures
// this drag alone. The timestamp is the start of the first sample's time.
void ORVScrollView::handlePressLogic(Touch*) {
    _pressed = true;
    _autoScrolling = false;
    _touchMovePreviousTimestamp = Clock::nowMilliseconds();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
}

// Moves for which either touch point cannot be used are neither scrolled nor sampled.
void ORVScrollView::handleMoveLogic(Touch* touch) {
    Vec2 current, previous;
    if (!calculateCurrAndPrevTouchPoints(touch, &current, &previous)) return;
    const Vec2 delta = current - previous;
    scrollChildren(delta);
    gatherTouchMove(delta);
}

void ORVScrollView::handleReleaseLogic(Touch* touch) {
    // The last movement is sampled, not scrolled.
    Vec2 current, previous;
    if (calculateCurrAndPrevTouchPoints(touch, &current, &previous)) gatherTouchMove(current - previous);
    _pressed = false;
    // The bounce back goes before the glide: a container released beyond an edge returns to it,
    // however fast the finger was.
    if (startBounceBackIfNeeded()) return;
    if (!_inertiaScrollEnabled) return;
    const Vec2 velocity = calculateTouchMoveVelocity();
    if (!isZero(velocity)) startInertiaScroll(velocity);
}

// Keeps the last five movements with their times. Both queues are always changed together, so that
// the sums in calculateTouchMoveVelocity() cover the same stretch.
void ORVScrollView::gatherTouchMove(const Vec2& delta) {
    while (_touchMoveDisplacements.size() > 4) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    _touchMoveDisplacements.push_back(delta);
    const int64_t now = Clock::nowMilliseconds();
    _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

// Average speed in points per second over the samples kept: five moves of 10 points, 16
// milliseconds each, give 50 / 0.08 = 625. A total time of zero gives no speed, which also avoids
// dividing by it.
Vec2 ORVScrollView::calculateTouchMoveVelocity() const {
    float seconds = 0;
    for (float t : _touchMoveTimeDeltas)
        seconds += t;
    // A finger that rested half a second starts no glide.
    if (seconds <= 0 || seconds >= 0.5f) return Vec2::ZERO;
    Vec2 distance;
    for (const Vec2& d : _touchMoveDisplacements)
        distance += d;
    return distance / seconds;
}

// Converts the touch's present and previous locations through hitTest(); both must succeed. The
// view must hold the touch itself or have it lent by interceptTouchEvent().
bool ORVScrollView::calculateCurrAndPrevTouchPoints(Touch* touch, Vec2* currPt, Vec2* prevPt) {
    if (!touch || !(_holdsTouch || _lentTouch)) return false;
    return hitTest(touch->getLocation(), currPt) && hitTest(touch->getPreviousLocation(), prevPt);
}

// ---- Touches -------------------------------------------------------------------------------

bool ORVScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Layout::onTouchBegan(touch, event);
    // A press outside the view leaves _holdsTouch unset, so later moves of that touch are ignored
    // by the drag logic.
    if (_touchedInside) {
        _holdsTouch = true;
        if (!_isInterceptTouch) handlePressLogic(touch);
    }
    return claimed;
}

void ORVScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    // While a child's touch is being intercepted, the drag is driven from interceptTouchEvent();
    // handling it here too would scroll twice.
    if (!_isInterceptTouch) handleMoveLogic(touch);
}

void ORVScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    // The release is handled before the flags are cleared, since its last sample is taken only
    // while _holdsTouch is set.
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
    _holdsTouch = false;
}

void ORVScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
    _holdsTouch = false;
}

// Lets a drag that began on a child widget scroll the view. The sender passes on its touch events,
// which run through the same press, move and release steps as the view's own touches.
void ORVScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!isTouchEnabled()) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    RefPtr<ORVScrollView> keep(this);
    // The sender holds the touch: for this call the view takes it as its own.
    _lentTouch = true;
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        _isInterceptTouch = true;
        _touchBeganPosition = location;
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED: {
        _touchMovePosition = location;
        // The distance is taken from where the child's touch began, not from the last move, so
        // slow drags add up. Only movement along the scroll direction counts; with NONE it stays
        // zero.
        const Vec2 began = sender->getTouchBeganPosition();
        Vec2 offset;
        switch (_direction) {
        case Direction::HORIZONTAL:
            offset = Vec2(std::fabs(began.x - location.x), 0);
            break;
        case Direction::VERTICAL:
            offset = Vec2(0, std::fabs(began.y - location.y));
            break;
        case Direction::BOTH:
            offset = began - location;
            break;
        case Direction::NONE:
            break;
        }
        // Once the finger has gone far enough, the child loses its highlight and the view scrolls.
        // Shorter movements leave the child pressed, so a slightly unsteady tap still works.
        if (pointsToInches(offset) > _childFocusCancelOffsetInInch) {
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        // If the sender does not swallow touches, the flag stays set, so an onTouchEnded() or
        // onTouchCancelled() that follows on the view skips a second release and clears the flag
        // itself.
        if (sender->isSwallowTouches()) _isInterceptTouch = false;
        break;
    }
    _lentTouch = false;
}

// ---- Events --------------------------------------------------------------------------------

void ORVScrollView::addEventListener(const ScrollViewCallback& callback) {
    _scrollViewEventCallback = callback;
}

// The target is stored as a plain pointer, so it has to outlive the view or be replaced first.
void ORVScrollView::addEventListenerScrollView(Ref* target, SEL_ORVScrollViewEvent selector) {
    _scrollViewEventListener = target;
    _scrollViewEventSelector = selector;
}

void ORVScrollView::processScrollEvent(MoveDirection edge, bool bounce) {
    // Relies on the numbering of the enums: edge events share the values of MoveDirection, and
    // each bounce event comes five after its edge event, in both event types.
    const int number = static_cast<int>(edge) + (bounce ? 5 : 0);
    dispatchEvent(static_cast<ORVScrollviewEventType>(number), static_cast<EventType>(number));
}

void ORVScrollView::processScrollingEvent() {
    dispatchEvent(ORVSCROLLVIEW_EVENT_SCROLLING, EventType::SCROLLING);
}

// Listeners are called in a fixed order: target and selector, then the view's callback, then the
// general widget callback. The view holds a reference to itself meanwhile, since a listener may
// release it.
void ORVScrollView::dispatchEvent(ORVScrollviewEventType legacyType, EventType type) {
    RefPtr<ORVScrollView> keep(this);
    if (_scrollViewEventListener && _scrollViewEventSelector)
        (_scrollViewEventListener->*_scrollViewEventSelector)(this, legacyType);
    if (_scrollViewEventCallback) {
        auto callback = _scrollViewEventCallback;
        callback(this, type);
    }
    if (_eventCallback) {
        auto callback = _eventCallback;
        callback(this, static_cast<int>(type));
    }
}

// ---- Cloning -------------------------------------------------------------------------------

Widget* ORVScrollView::createCloneInstance() {
    return ORVScrollView::create();
}

// Copies the scrolling state as well as the settings, so a clone made during a scroll carries on
// from the same point.
void ORVScrollView::copySpecialProperties(Widget* model) {
    Layout::copySpecialProperties(model);
    auto* source = dynamic_cast<ORVScrollView*>(model);
    // A model of another type passes on only what the base class copies.
    if (!source) return;
    setDirection(source->_direction);
    setInnerContainerPosition(source->getInnerContainerPosition());
    setInnerContainerSize(source->getInnerContainerSize());
    _topBoundary = source->_topBoundary;
    _bottomBoundary = source->_bottomBoundary;
    _leftBoundary = source->_leftBoundary;
    _rightBoundary = source->_rightBoundary;
    _pressed = source->_pressed;
    _childFocusCancelOffsetInInch = source->_childFocusCancelOffsetInInch;
    _touchMoveDisplacements = source->_touchMoveDisplacements;
    _touchMoveTimeDeltas = source->_touchMoveTimeDeltas;
    _touchMovePreviousTimestamp = source->_touchMovePreviousTimestamp;
    // These fields belong together: the start, distance and elapsed time have to match for
    // processAutoScrolling() to continue the path.
    _autoScrolling = source->_autoScrolling;
    _autoScrollAttenuate = source->_autoScrollAttenuate;
    _autoScrollStartPosition = source->_autoScrollStartPosition;
    _autoScrollTargetDelta = source->_autoScrollTargetDelta;
    _autoScrollTotalTime = source->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = source->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = source->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = source->_autoScrollBraking;
    _autoScrollBrakingStartPosition = source->_autoScrollBrakingStartPosition;
    setInertiaScrollEnabled(source->_inertiaScrollEnabled);
    setBounceEnabled(source->_bounceEnabled);
    setDragMultiplier(source->_dragMultiplier);
    setDragInertiaMultiplier(source->_dragInertiaMultiplier);
    setBounceBackDuration(source->_bounceBackDuration);
    // Copied last, so the container moves made above do not reach the model's scroll listener or
    // callback.
    _scrollViewEventListener = source->_scrollViewEventListener;
    _scrollViewEventSelector = source->_scrollViewEventSelector;
    _scrollViewEventCallback = source->_scrollViewEventCallback;
}
