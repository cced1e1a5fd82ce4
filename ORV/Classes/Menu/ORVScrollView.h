#pragma once
// The book's scroll view: a widget that clips to its rectangle and lets the reader drag one inner
// container inside it, with a glide after a flick, an optional rubber-band bounce and eased
// programmatic scrolling. Horizontally its bounds let the inner container's first and last item
// reach the view's centre: the container may move right until its left edge is at the centre and
// left until its right edge lies one and a half view widths from the view's left edge.

#include "stage/ui/Layout.h"

#include <cstdint>
#include <deque>
#include <functional>

namespace stage {
class Touch;
}

// The events as the target/selector listener hears them (the same numbers, no container move).
enum ORVScrollviewEventType {
    ORVSCROLLVIEW_EVENT_SCROLL_TO_TOP,
    ORVSCROLLVIEW_EVENT_SCROLL_TO_BOTTOM,
    ORVSCROLLVIEW_EVENT_SCROLL_TO_LEFT,
    ORVSCROLLVIEW_EVENT_SCROLL_TO_RIGHT,
    ORVSCROLLVIEW_EVENT_SCROLLING,
    ORVSCROLLVIEW_EVENT_BOUNCE_TOP,
    ORVSCROLLVIEW_EVENT_BOUNCE_BOTTOM,
    ORVSCROLLVIEW_EVENT_BOUNCE_LEFT,
    ORVSCROLLVIEW_EVENT_BOUNCE_RIGHT,
};

// A member function of any reference-counted target that hears the view's events.
using SEL_ORVScrollViewEvent = void (stage::Ref::*)(stage::Ref* sender, ORVScrollviewEventType type);

template <class T>
SEL_ORVScrollViewEvent orvScrollViewEventSelector(void (T::*method)(stage::Ref*, ORVScrollviewEventType)) {
    return static_cast<SEL_ORVScrollViewEvent>(method);
}

class ORVScrollView : public stage::Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class MoveDirection { TOP, BOTTOM, LEFT, RIGHT };
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        CONTAINER_MOVED,
    };
    using ScrollViewCallback = std::function<void(stage::Ref* sender, EventType type)>;

    static ORVScrollView* create();
    ORVScrollView();
    ~ORVScrollView() override;
    bool init() override;
    std::string getDescription() const override { return "ORVScrollView"; }

    // ---- Children: all of them live in the inner container ---------------------------------
    using stage::Layout::getChildByName;
    void addChild(stage::Node* child) override;
    void addChild(stage::Node* child, int localZOrder) override;
    void addChild(stage::Node* child, int localZOrder, int tag) override;
    void addChild(stage::Node* child, int localZOrder, const std::string& name) override;
    stage::Node* getChildByTag(int tag) const override;
    stage::Node* getChildByName(const std::string& name) const override;
    const std::vector<stage::Node*>& getChildren() const override;
    std::size_t getChildrenCount() const override;
    void removeChild(stage::Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onEnter() override;
    void update(float dt) override;

    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;
    void interceptTouchEvent(TouchEventType event, stage::Widget* sender, stage::Touch* touch) override;
    stage::Widget* findNextFocusedWidget(FocusDirection direction, stage::Widget* current) override;

    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // ---- Settings -----------------------------------------------------------------------------
    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }

    // The inner container's size; a side smaller than the view's is forced to the view's (logged).
    void setInnerContainerSize(const stage::Size& size);
    const stage::Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const stage::Vec2& position);
    const stage::Vec2& getInnerContainerPosition() const;
    stage::Layout* getInnerContainer() const { return _innerContainer; }

    // ---- Scrolling to a place (destinations are inner-container positions) -------------------
    void scrollToBottom(float time, bool attenuated);
    void scrollToTop(float time, bool attenuated);
    // The inner container's left edge to the view's centre.
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    void scrollToTopLeft(float time, bool attenuated);
    void scrollToTopRight(float time, bool attenuated);
    void scrollToBottomLeft(float time, bool attenuated);
    void scrollToBottomRight(float time, bool attenuated);
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void scrollToPercentBothDirection(const stage::Vec2& percent, float time, bool attenuated);
    virtual void jumpToBottom();
    virtual void jumpToTop();
    // The inner container's left edge to the view's left edge.
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const stage::Vec2& percent);

    // ---- Listeners: target/selector, function, and the widget's generic callback --------------
    virtual void addEventListener(const ScrollViewCallback& callback);
    void addEventListenerScrollView(stage::Ref* target, SEL_ORVScrollViewEvent selector);

    virtual void setDragMultiplier(float multiplier) { _dragMultiplier = multiplier; }
    virtual void setDragInertiaMultiplier(float multiplier) { _dragInertiaMultiplier = multiplier; }
    virtual void setBounceBackDuration(float seconds) { _bounceBackDuration = seconds; }

    bool isOutOfBoundary(MoveDirection edge);
    bool isOutOfBoundary();

    void startAutoScrollToDestination(const stage::Vec2& destination, float time, bool attenuated);

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    stage::Widget* createCloneInstance() override;
    void copySpecialProperties(stage::Widget* model) override;

    // The correction that would bring the container, moved by `addition`, back into bounds.
    virtual stage::Vec2 getHowMuchOutOfBoundary(const stage::Vec2& addition);
    virtual void moveInnerContainer(const stage::Vec2& delta, bool canStartBounceBack);
    virtual void startAttenuatingAutoScroll(const stage::Vec2& deltaMove, const stage::Vec2& initialVelocity);
    // One drag step.
    virtual void scrollChildren(const stage::Vec2& delta);
    virtual void handlePressLogic(stage::Touch* touch);
    virtual void handleMoveLogic(stage::Touch* touch);
    virtual void handleReleaseLogic(stage::Touch* touch);

    void startAutoScroll(const stage::Vec2& deltaMove, float time, bool attenuated);
    void startInertiaScroll(const stage::Vec2& touchMoveVelocity);
    bool startBounceBackIfNeeded();
    void processAutoScrolling(float dt);
    bool isNecessaryAutoScrollBrake();
    void jumpToDestination(const stage::Vec2& destination);
    stage::Vec2 flattenVectorByDirection(const stage::Vec2& vector) const;
    stage::Vec2 calculateTouchMoveVelocity() const;
    void gatherTouchMove(const stage::Vec2& delta);
    // The touch's location and previous location in the view's own space; false when no touch is
    // held by the view or either point lies outside it.
    bool calculateCurrAndPrevTouchPoints(stage::Touch* touch, stage::Vec2* currPt, stage::Vec2* prevPt);
    void processScrollEvent(MoveDirection edge, bool bounce);
    void processScrollingEvent();
    void dispatchEvent(ORVScrollviewEventType legacyType, EventType type);

    stage::Layout* _innerContainer = nullptr;
    Direction _direction = Direction::HORIZONTAL;
    float _dragMultiplier = 1.0f;
    float _dragInertiaMultiplier = 0.7f;
    float _bounceBackDuration = 1.0f;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    bool _pressed = false;
    // Inches a finger that began on a child must move before the view takes the drag over.
    float _childFocusCancelOffsetInInch = 7.0f / 160.0f;
    std::deque<stage::Vec2> _touchMoveDisplacements;
    std::deque<float> _touchMoveTimeDeltas;
    int64_t _touchMovePreviousTimestamp = 0;
    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    stage::Vec2 _autoScrollStartPosition;
    stage::Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    stage::Vec2 _autoScrollBrakingStartPosition;
    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;
    stage::Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;
    stage::Ref* _scrollViewEventListener = nullptr;
    SEL_ORVScrollViewEvent _scrollViewEventSelector = nullptr;
    ScrollViewCallback _scrollViewEventCallback;

    // A touch began on the view, or a descendant passed one up, and was not released yet (the
    // view then takes moves and releases of that touch).
    bool _holdsTouch = false;
    // Set while a descendant's event is being passed up: the view takes it as its own.
    bool _lentTouch = false;
};
