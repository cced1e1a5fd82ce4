#pragma once
// The book's page view: a clipping widget holding a row (or column) of pages of its own size that
// the reader drags from page to page. Horizontally a release glides on with the flick's speed and
// is pushed back past an end (300 points of overscroll on a tablet, 150 on a phone); vertically a
// release snaps to the next, previous or current page. Nothing in the book shows one.

#include "stage/ui/Layout.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace stage {
class Touch;
}

// The event as the target/selector listener hears it.
enum ORVPageViewEventType {
    ORVPAGEVIEW_EVENT_TURNING,
};

using SEL_ORVPageViewEvent = void (stage::Ref::*)(stage::Ref* sender, ORVPageViewEventType type);

template <class T>
SEL_ORVPageViewEvent orvPageViewEventSelector(void (T::*method)(stage::Ref*, ORVPageViewEventType)) {
    return static_cast<SEL_ORVPageViewEvent>(method);
}

class ORVPageView : public stage::Layout {
public:
    enum class Direction { HORIZONTAL, VERTICAL };
    enum class EventType { TURNING };
    // The way the finger last moved.
    enum TouchMoveDirection { LEFT, RIGHT, UP, DOWN };
    using PageViewCallback = std::function<void(stage::Ref* sender, EventType type)>;

    static ORVPageView* create();
    ORVPageView();
    ~ORVPageView() override;
    bool init() override;
    std::string getDescription() const override { return "ORVPageView"; }

    void onEnter() override;
    void update(float dt) override;

    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;
    void interceptTouchEvent(TouchEventType event, stage::Widget* sender, stage::Touch* touch) override;

    // Always absolute: another type changes nothing.
    void setLayoutType(Type) override {}
    Type getLayoutType() const override { return Type::ABSOLUTE; }
    void doLayout() override;

    // ---- Pages --------------------------------------------------------------------------------
    // Adds the widget to the page at `pageIdx`; past the end it goes to a new page, but only when
    // `forceCreate` is set.
    void addWidgetToPage(stage::Widget* widget, int pageIdx, bool forceCreate);
    // A layout of the view's size, not yet added.
    stage::Layout* createPage();
    void addPage(stage::Layout* page);
    void insertPage(stage::Layout* page, int idx);
    void removePage(stage::Layout* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    void scrollToPage(int idx);
    void setCurPageIndex(int index);
    int getCurPageIndex() const { return _curPageIdx; }
    int getPageCount() const { return static_cast<int>(_pages.size()); }
    const std::vector<stage::Layout*>& getPages() const { return _pages; }
    stage::Layout* getPage(int index) const;

    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    // A threshold of 0 or less is logged as a failed assertion and kept.
    void setCustomScrollThreshold(float threshold);
    float getCustomScrollThreshold() const { return _customScrollThreshold; }
    void setUsingCustomScrollThreshold(bool flag) { _usingCustomScrollThreshold = flag; }
    bool isUsingCustomScrollThreshold() const { return _usingCustomScrollThreshold; }

    void addEventListener(const PageViewCallback& callback) { _pageViewEventCallback = callback; }
    void addEventListenerORVPageView(stage::Ref* target, SEL_ORVPageViewEvent selector);

    float getPositionXByIndex(int idx) const;
    float getPositionYByIndex(int idx) const;
    void movePages(const stage::Vec2& offset);

protected:
    // One drag step, stopped at the ends; false when an end stopped it.
    virtual bool scrollPages(const stage::Vec2& offset);
    virtual void handleMoveLogic(stage::Touch* touch);
    virtual void handleReleaseLogic(stage::Touch* touch);
    void pageTurningEvent();

    void onSizeChanged() override;
    stage::Widget* createCloneInstance() override;
    void copySpecialProperties(stage::Widget* model) override;
    void copyClonedWidgetChildren(stage::Widget* model) override;

    double _flingStartX = 0;
    float _lastMoveX = 0;
    int64_t _flingStartTime = 0;
    bool _autoScrolling = false;
    bool _braking = false;
    float _moveStep = 0;
    float _overscrollMargin = 300;
    float _autoScrollDistance = 0;
    float _autoScrollSpeed = 0;
    int _autoScrollDirection = 0;
    Direction _direction = Direction::HORIZONTAL;
    int _curPageIdx = -1;
    std::vector<stage::Layout*> _pages;
    int _touchMoveDirection = LEFT;
    stage::Widget* _leftBoundaryChild = nullptr;
    stage::Widget* _rightBoundaryChild = nullptr;
    float _leftBoundary = 0;
    float _rightBoundary = 0;
    float _customScrollThreshold = 0;
    bool _usingCustomScrollThreshold = false;
    float _childFocusCancelOffset = 5.0f;
    stage::Ref* _pageViewEventListener = nullptr;
    SEL_ORVPageViewEvent _pageViewEventSelector = nullptr;
    PageViewCallback _pageViewEventCallback;
};
