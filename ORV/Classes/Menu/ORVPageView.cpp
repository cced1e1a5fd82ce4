/*
 * Lays pages in a row or a column and moves them all together, under the finger, in a glide, or to
 * a chosen page. Finger moves come from the view's own touches or from those of a child widget,
 * and both routes lead to handleMoveLogic and handleReleaseLogic. A release can set a distance,
 * direction and speed, which update spends frame by frame through scrollPages before it sends the
 * turning event. Vertical releases settle on a page, while horizontal flings glide freely and
 * leave the current index alone. Scrolling needs a finished layout, since doLayout sets the two
 * end pages it measures against.
 */
#include "Menu/ORVPageView.h"

#include "Managers/ORVManager.h"
#include "Menu/NodeEdges.h"
#include "Utils/ORVDevice.h"
#include "stage/base/Log.h"
#include "stage/core/Clock.h"
#include "stage/core/Touch.h"

#include <algorithm>
#include <cmath>

using namespace stage;

namespace {
// The device kind without building the page manager for it.
bool onTablet() {
    ORVManager* manager = ORVManager::existingInstance();
    if (manager && manager->model) return manager->isIpad();
    return ORVDevice::getCurrentDevice() == "ipad";
}
} // namespace

ORVPageView* ORVPageView::create() {
    return createRef<ORVPageView>();
}

// The margin is how far an end page may be pulled into the view horizontally. It is chosen once,
// at construction.
ORVPageView::ORVPageView() : _overscrollMargin(onTablet() ? 300.0f : 150.0f) {}

ORVPageView::~ORVPageView() {
    // Gives back the reference that addPage or insertPage took for each page, which is separate
    // from the one held through the child list.
    for (Layout* page : _pages)
        page->release();
}

bool ORVPageView::init() {
    if (!Layout::init()) return false;
    setTouchEnabled(true);
    // Pages beside the current one lie outside the view's bounds; unclipped, they would be drawn
    // over its surroundings.
    setClippingEnabled(true);
    return true;
}

void ORVPageView::onEnter() {
    Layout::onEnter();
    // Glides advance only in update, so without this a fling or scrollToPage would set its values
    // and nothing would move.
    scheduleUpdate();
}

// ---- Pages ---------------------------------------------------------------------------------

void ORVPageView::addWidgetToPage(Widget* widget, int pageIdx, bool forceCreate) {
    if (!widget || pageIdx < 0) return;
    if (pageIdx < getPageCount()) {
        _pages[static_cast<std::size_t>(pageIdx)]->addChild(widget);
    } else if (forceCreate) {
        // The new page goes to the end whatever index was asked for: with two pages, index 7 gives
        // page 2. Without forceCreate the widget is not added at all.
        Layout* page = createPage();
        page->addChild(widget);
        addPage(page);
    }
}

Layout* ORVPageView::createPage() {
    Layout* page = Layout::create();
    if (page) page->setContentSize(getContentSize());
    return page;
}

void ORVPageView::addPage(Layout* page) {
    // A page may be in the list only once, because each entry stands for one reference to release
    // later.
    if (!page || std::find(_pages.begin(), _pages.end(), page) != _pages.end()) return;
    addChild(page);
    page->retain();
    _pages.push_back(page);
    // An index of -1 means there are no pages; the first page added becomes the current one.
    if (_curPageIdx == -1) _curPageIdx = 0;
    requestDoLayout();
}

void ORVPageView::insertPage(Layout* page, int idx) {
    if (idx < 0 || !page || std::find(_pages.begin(), _pages.end(), page) != _pages.end()) return;
    if (idx >= getPageCount()) {
        addPage(page);
        return;
    }
    addChild(page);
    page->retain();
    // The current index stays as it is, so an insertion at or before it changes which page is
    // current: with index 1, inserting at 0 makes the former page 0 current.
    _pages.insert(_pages.begin() + idx, page);
    if (_curPageIdx == -1) _curPageIdx = 0;
    requestDoLayout();
}

void ORVPageView::removePage(Layout* page) {
    if (!page) return;
    auto it = std::find(_pages.begin(), _pages.end(), page);
    if (it == _pages.end()) return;
    // The view's own reference keeps the page valid after it leaves the child list, until the
    // release below.
    removeChild(page, true);
    _pages.erase(it);
    // Removing the last page in the list while it is current steps back to the one before it, or
    // to -1 when none is left.
    if (_curPageIdx >= getPageCount()) _curPageIdx = getPageCount() - 1;
    page->release();
    requestDoLayout();
}

void ORVPageView::removePageAtIndex(int index) {
    if (Layout* page = getPage(index)) removePage(page);
}

void ORVPageView::removeAllPages() {
    for (Layout* page : _pages) {
        removeChild(page, true);
        page->release();
    }
    _pages.clear();
    _curPageIdx = -1;
}

Layout* ORVPageView::getPage(int index) const {
    if (index < 0 || index >= getPageCount()) return nullptr;
    return _pages[static_cast<std::size_t>(index)];
}

void ORVPageView::setCurPageIndex(int index) {
    // An index out of range is ignored. A valid one takes effect at the next layout as a jump,
    // with no glide and no turning event.
    if (index < 0 || index >= getPageCount()) return;
    _curPageIdx = index;
    requestDoLayout();
}

float ORVPageView::getPositionXByIndex(int idx) const {
    // With a width of 1000 and page 2 current, page 0 gives -2000.
    return getContentSize().width * static_cast<float>(idx - _curPageIdx);
}

float ORVPageView::getPositionYByIndex(int idx) const {
    return getContentSize().height * static_cast<float>(idx - _curPageIdx);
}

void ORVPageView::movePages(const Vec2& offset) {
    for (Layout* page : _pages)
        page->setPosition(page->getPosition() + offset);
}

void ORVPageView::setCustomScrollThreshold(float threshold) {
    if (threshold <= 0) logAssert("Invalid threshold!");
    _customScrollThreshold = threshold;
    setUsingCustomScrollThreshold(true);
}

// ---- Layout --------------------------------------------------------------------------------

void ORVPageView::onSizeChanged() {
    Layout::onSizeChanged();
    // The far edge along the scrolling axis, the right one or the top one, so it must follow every
    // change of size.
    _rightBoundary = _direction == Direction::VERTICAL ? getContentSize().height : getContentSize().width;
    requestDoLayout();
}

void ORVPageView::doLayout() {
    if (!_doLayoutDirty) return;
    const int count = getPageCount();
    if (count == 0) _curPageIdx = -1;
    if (_curPageIdx >= count) _curPageIdx = count - 1;
    const Size& size = getContentSize();
    for (int i = 0; i < count; ++i) {
        // Places pages relative to the current one, which lands at the origin. With page 1 current
        // and a width of 1000, pages 0, 1 and 2 go to -1000, 0 and 1000; in a column, later pages
        // go downwards. This replaces whatever offset a drag or glide had left.
        const float offset = static_cast<float>(i - _curPageIdx);
        _pages[static_cast<std::size_t>(i)]->setPosition(_direction == Direction::HORIZONTAL
                                                             ? Vec2(offset * size.width, 0)
                                                             : Vec2(0, -offset * size.height));
        _pages[static_cast<std::size_t>(i)]->setContentSize(size);
    }
    _leftBoundaryChild = count > 0 ? _pages.front() : nullptr;
    _rightBoundaryChild = count > 0 ? _pages.back() : nullptr;
    _doLayoutDirty = false;
}

// ---- Scrolling -----------------------------------------------------------------------------

void ORVPageView::scrollToPage(int idx) {
    Layout* page = getPage(idx);
    if (!page) return;
    _curPageIdx = idx;
    if (_direction == Direction::HORIZONTAL) {
        // The page's distance from the origin, negated, is how far everything must travel.
        // Directions 0 and 1 are left and right, 2 and 3 down and up; the distance is negative for
        // 0 and 2.
        _autoScrollDistance = -page->getPosition().x;
        _autoScrollDirection = _autoScrollDistance > 0 ? 1 : 0;
    } else {
        _autoScrollDistance = -page->getPosition().y;
        _autoScrollDirection = _autoScrollDistance > 0 ? 3 : 2;
    }
    // Five times the distance per second, which update then damps. At 60 frames per second the
    // first step covers about 7% of the way and the page arrives after about 28 frames.
    _autoScrollSpeed = std::fabs(_autoScrollDistance) / 0.2f;
    _autoScrolling = true;
}

bool ORVPageView::scrollPages(const Vec2& offset) {
    if (_pages.empty() || !_leftBoundaryChild || !_rightBoundaryChild) return false;
    const float margin = _overscrollMargin;
    // The edge to test follows the last finger direction, not the sign of the offset. A false
    // result means the move was cut short at a limit, or there was nothing to move.
    switch (_touchMoveDirection) {
    case LEFT:
        // With the boundary at 1000, a margin of 150 and the last page's right edge at 900, an
        // offset of -80 would pass the limit, so the pages move by -50 and the edge stops at 850.
        if (nodeedges::right(_rightBoundaryChild) + offset.x + margin <= _rightBoundary) {
            movePages(Vec2(_rightBoundary - nodeedges::right(_rightBoundaryChild) - margin, 0));
            return false;
        }
        break;
    case RIGHT:
        // The mirror case: the first page's left edge may go no further than the margin inside the
        // left boundary.
        if (nodeedges::left(_leftBoundaryChild) + offset.x - margin >= _leftBoundary) {
            movePages(Vec2(_leftBoundary - nodeedges::left(_leftBoundaryChild) + margin, 0));
            return false;
        }
        break;
    case UP:
        // Vertical scrolling has no margin: the end page stops flush with the boundary.
        if (nodeedges::bottom(_rightBoundaryChild) + offset.y >= _leftBoundary) {
            movePages(Vec2(0, _leftBoundary - nodeedges::bottom(_rightBoundaryChild)));
            return false;
        }
        break;
    case DOWN:
        if (nodeedges::top(_leftBoundaryChild) + offset.y <= _rightBoundary) {
            movePages(Vec2(0, _rightBoundary - nodeedges::top(_leftBoundaryChild)));
            return false;
        }
        break;
    default:
        break;
    }
    movePages(offset);
    return true;
}

void ORVPageView::update(float dt) {
    if (!_autoScrolling) return;
    // The step scales with the frame time, but the speed loses 5% per frame. Once the speed is
    // down to 1 or less, this frame is the glide's last.
    float step = static_cast<float>(static_cast<double>(_autoScrollSpeed) * dt * 0.8);
    if (_autoScrollSpeed > 1)
        _autoScrollSpeed -= _autoScrollSpeed * 0.05f;
    else
        _autoScrolling = false;

    float sign = 1;
    if (_autoScrollDirection == 0 || _autoScrollDirection == 2) {
        // The final step is cut to land exactly: with -30 left and a step of 40, the step becomes
        // 30. Steps are kept positive here and sign turns them left or down.
        if (_autoScrollDistance + step >= 0) {
            step = -_autoScrollDistance;
            _autoScrollDistance = 0;
            _autoScrolling = false;
        } else {
            _autoScrollDistance += step;
        }
        sign = -1;
    } else {
        if (_autoScrollDistance - step <= 0) {
            step = _autoScrollDistance;
            _autoScrollDistance = 0;
            _autoScrolling = false;
        } else {
            _autoScrollDistance -= step;
        }
    }
    // While braking, the step belongs to the edge handling below and must survive from frame to
    // frame, so the glide's own step is not taken.
    if (!_braking) _moveStep = step;

    if (_direction == Direction::VERTICAL) {
        scrollPages(Vec2(0, _moveStep * sign));
    } else if (_leftBoundaryChild && _rightBoundaryChild) {
        const float margin = _overscrollMargin;
        // Both values measure against the margin limits: a reaches 0 when the last page is pulled
        // in by the full margin, and b does the same for the first page.
        const float a = _rightBoundary - nodeedges::right(_rightBoundaryChild) - margin;
        const float b = _leftBoundary - nodeedges::left(_leftBoundaryChild) + margin;
        if (a > -margin) {
            // The last page's right edge is inside the view: slow down, then turn back.
            _braking = true;
            // Losing 0.5 each frame, the step passes zero and turns negative, which reverses the
            // movement; at the full margin it reverses at once, by 10 a frame.
            _moveStep = a >= 0 ? -10.0f : _moveStep - 0.5f;
        } else if (b < margin) {
            _braking = true;
            _moveStep = b <= 0 ? -10.0f : _moveStep - 0.5f;
        } else if (_braking) {
            _braking = false;
            // The end page is back at its edge. With no speed left, the next update makes an empty
            // step and ends the glide.
            _autoScrollSpeed = 0;
        }
        // Beyond the margin, a zero offset lets scrollPages pull the pages back to the limit
        // without adding movement.
        if (a > 0 || b < 0)
            scrollPages(Vec2::ZERO);
        else
            scrollPages(Vec2(_moveStep * sign, 0));
    }
    // Sent whenever a glide runs out, even if the page is the same as before.
    if (!_autoScrolling) pageTurningEvent();
}

// ---- Touches -------------------------------------------------------------------------------

bool ORVPageView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Layout::onTouchBegan(touch, event);
    // A finger put down on gliding pages catches them where they are.
    if (claimed) _autoScrolling = false;
    return claimed;
}

void ORVPageView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    // While a child widget is passing its touch on, interceptTouchEvent already moves the pages;
    // acting here too would move them twice.
    if (!_isInterceptTouch) handleMoveLogic(touch);
}

void ORVPageView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    // Cleared only after the test above, so the end of a child's touch is not handled a second
    // time and the next touch starts fresh.
    _isInterceptTouch = false;
}

void ORVPageView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

void ORVPageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!isTouchEnabled()) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    // Holds the view until the call returns, in case handling the touch drops the last outside
    // reference.
    RefPtr<ORVPageView> keep(this);
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        _touchBeganPosition = location;
        _isInterceptTouch = true;
        break;
    case TouchEventType::MOVED: {
        const Vec2 began = sender->getTouchBeganPosition();
        const float offset = _direction == Direction::HORIZONTAL ? std::fabs(began.x - location.x)
                                                                 : std::fabs(began.y - location.y);
        _touchMovePosition = location;
        // Small movements leave the child pressed, so it can still be tapped. Beyond the offset
        // the child loses its highlight and the pages follow the finger.
        if (offset > _childFocusCancelOffset) {
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        // A child that swallows touches keeps the end from reaching this view's own handlers, so
        // the flag is reset here; otherwise onTouchEnded or onTouchCancelled resets it.
        if (sender->isSwallowTouches()) _isInterceptTouch = false;
        break;
    }
}

void ORVPageView::handleMoveLogic(Touch* touch) {
    const Vec2 location = touch->getLocation();
    Vec2 delta = location - touch->getPreviousLocation();
    // The fling starts again when the finger turns or nearly stops.
    const bool restart = _flingStartX == 0 || (delta.x > 0 && _lastMoveX < 0) ||
                         (delta.x < 0 && _lastMoveX > 0) || (delta.x > -3 && delta.x < 3);
    if (restart) {
        _lastMoveX = delta.x;
        _flingStartX = location.x;
        _flingStartTime = Clock::nowMilliseconds();
    }
    if (_direction == Direction::HORIZONTAL) {
        if (delta.x < 0)
            _touchMoveDirection = LEFT;
        else if (delta.x > 0)
            _touchMoveDirection = RIGHT;
        // Drops the movement across the scrolling axis, so a slanted drag keeps the pages in line.
        delta.y = 0;
    } else {
        delta.x = 0;
        if (delta.y > 0)
            _touchMoveDirection = UP;
        else if (delta.y < 0)
            _touchMoveDirection = DOWN;
    }
    scrollPages(delta);
}

void ORVPageView::handleReleaseLogic(Touch* touch) {
    Layout* current = getPage(_curPageIdx);
    if (!current) return;
    const Vec2 position = current->getPosition();
    const float boundary =
        _direction == Direction::HORIZONTAL ? getContentSize().width / 2 : getContentSize().height / 2;
    // Without a custom threshold, half the view is taken anew at each release and so follows its
    // size.
    if (!_usingCustomScrollThreshold) _customScrollThreshold = boundary;
    const float threshold = _customScrollThreshold;

    if (_direction == Direction::HORIZONTAL) {
        // No move was handled since the last release, as after a plain tap on a child, so there is
        // nothing to fling.
        if (_flingStartX == 0) return;
        // 64-bit milliseconds; a release in the fling's own millisecond starts no glide.
        const int64_t elapsed = Clock::nowMilliseconds() - _flingStartTime;
        const double dx = static_cast<double>(touch->getLocation().x) - _flingStartX;
        _flingStartX = 0;
        if (elapsed <= 0) return;
        // A drag of 50 in 100 ms gives 0.5 per millisecond and a speed of 850, with a distance
        // limit of 425.
        const double velocity = dx == 0 ? 0 : dx / static_cast<double>(elapsed) * 1700.0;
        _autoScrollSpeed = static_cast<float>(std::fabs(velocity));
        _autoScrollDistance = _autoScrollSpeed / 2;
        if (dx > 0) {
            _autoScrollDirection = 1;
        } else if (dx < 0) {
            _autoScrollDirection = 0;
            _autoScrollDistance = -_autoScrollDistance;
        }
        _autoScrolling = true;
        return;
    }

    const float y = position.y;
    // With a height of 800 the threshold is 400. Released at 420, the current page gives way to
    // the next one, which stands at -380 and glides up by 380.
    if (y >= threshold) {
        if (_curPageIdx < getPageCount() - 1)
            scrollToPage(_curPageIdx + 1);
        else
            scrollPages(position);
    } else if (y <= -threshold) {
        if (_curPageIdx > 0)
            scrollToPage(_curPageIdx - 1);
        else
            scrollPages(position);
    } else {
        // Not dragged far enough, so the current page glides back to the origin.
        scrollToPage(_curPageIdx);
    }
}

// ---- Events and cloning --------------------------------------------------------------------

void ORVPageView::addEventListenerORVPageView(Ref* target, SEL_ORVPageViewEvent selector) {
    _pageViewEventListener = target;
    _pageViewEventSelector = selector;
}

void ORVPageView::pageTurningEvent() {
    // A listener may let go of the view, and this reference keeps it valid for the calls that
    // follow.
    RefPtr<ORVPageView> keep(this);
    if (_pageViewEventListener && _pageViewEventSelector)
        (_pageViewEventListener->*_pageViewEventSelector)(this, ORVPAGEVIEW_EVENT_TURNING);
    if (_pageViewEventCallback) {
        // Called through a copy, so a callback that replaces itself does not destroy the function
        // while it is running.
        auto callback = _pageViewEventCallback;
        callback(this, EventType::TURNING);
    }
    if (_eventCallback) {
        auto callback = _eventCallback;
        callback(this, static_cast<int>(EventType::TURNING));
    }
}

Widget* ORVPageView::createCloneInstance() {
    return ORVPageView::create();
}

void ORVPageView::copyClonedWidgetChildren(Widget* model) {
    auto* source = dynamic_cast<ORVPageView*>(model);
    if (!source) return;
    for (Layout* page : source->getPages())
        addPage(dynamic_cast<Layout*>(page->clone()));
}

void ORVPageView::copySpecialProperties(Widget* model) {
    Layout::copySpecialProperties(model);
    auto* source = dynamic_cast<ORVPageView*>(model);
    if (!source) return;
    // The clone reports its page turns to the same listeners as the source.
    _pageViewEventCallback = source->_pageViewEventCallback;
    _eventCallback = source->_eventCallback;
    _pageViewEventListener = source->_pageViewEventListener;
    _pageViewEventSelector = source->_pageViewEventSelector;
    _usingCustomScrollThreshold = source->_usingCustomScrollThreshold;
    _customScrollThreshold = source->_customScrollThreshold;
    _direction = source->_direction;
}
