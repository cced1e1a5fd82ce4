#pragma once
// Base of the UI widgets: enabled and touch-enabled states, hit testing through clipping
// ancestors, highlight, touch-event and click listeners, passing touches up to ancestor widgets
// that may take them over, focus search and cloning.

#include "stage/nodes/Node.h"

#include <functional>
#include <string>

namespace stage {

class Event;
class EventListenerTouchOneByOne;
class Touch;

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    enum class FocusDirection { LEFT, RIGHT, UP, DOWN };

    using TouchEventCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;
    // The generic callback subclasses report their own events through, as integers.
    using EventCallback = std::function<void(Ref* sender, int event)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;

    // A disabled widget (or one under a disabled widget) takes no touches.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // Installs or removes the widget's touch listener. Off by default.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    // A touch that begins on the widget reaches no listener after it. On by default.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }
    // Whether the widget passes its touch events up to ancestor widgets. On by default.
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }

    // Pressed look; set while a touch that began on the widget stays inside it.
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlighted; }

    // Whether the world point lies in the widget's content rectangle; gives the point in the
    // widget's own space.
    virtual bool hitTest(const Vec2& worldPoint, Vec2* localPoint = nullptr) const;
    // Whether every clipping ancestor (a clipping layout, or a clipping node's stencil box)
    // contains the world point.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Whether this widget clips its children (layouts may).
    virtual bool isClippingEnabled() const { return false; }

    // The touch handlers of the widget's listener. Began hit-tests and claims the touch; a
    // release reports ENDED only when the widget is still highlighted, otherwise CANCELED.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // An ancestor hears a descendant's touch events here and may take the touch over (for
    // instance by switching the sender's highlight off). The default passes it further up.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // Hands a touch event to the nearest ancestor widget's interceptTouchEvent.
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    void addTouchEventListener(TouchEventCallback callback) { _touchEventCallback = std::move(callback); }
    // Called after ENDED.
    void addClickEventListener(ClickCallback callback) { _clickCallback = std::move(callback); }
    void setEventCallback(EventCallback callback) { _eventCallback = std::move(callback); }

    // World positions of the last touch that began, moved and ended on the widget (or that a
    // descendant passed up to it).
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }
    // Whether the last touch began inside the widget.
    bool isTouchedInside() const { return _touchedInside; }

    // The nearest ancestor that is a widget, or null.
    Widget* getWidgetParent() const;

    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocused(bool focused) { _focused = focused; }
    bool isFocused() const { return _focused; }
    // The widget to focus next from `current`; the base keeps focus where it is.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);

    // A new widget of the same class with this one's properties and cloned widget children.
    Widget* clone();
    virtual std::string getDescription() const { return "Widget"; }

    void setContentSize(const Size& size) override;

protected:
    // Makes the widget's internal nodes; run by init().
    virtual void initRenderer() {}
    // After every content-size change.
    virtual void onSizeChanged() {}
    // Highlight and enabled changes, for the widget's look.
    virtual void onPressStateChanged() {}

    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model);
    virtual void copyClonedWidgetChildren(Widget* model);
    void copyProperties(Widget* model);

    // For widgets drawn by internal pictures: the widget's colour and opacity reach them.
    void showsOwnPictures() {
        setCascadeColorEnabled(true);
        setCascadeOpacityEnabled(true);
    }

    // Report one touch event to the listeners, holding a reference while they run.
    void reportTouchEvent(TouchEventType type);

    bool isAncestorsVisible() const;
    bool isAncestorsEnabled() const;

    bool _enabled = true;
    bool _touchEnabled = false;
    bool _swallowTouches = true;
    bool _propagateTouchEvents = true;
    bool _highlighted = false;
    bool _touchedInside = false;
    // Set by an ancestor while it takes over a descendant's touch.
    bool _isInterceptTouch = false;
    bool _focusEnabled = true;
    bool _focused = false;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    TouchEventCallback _touchEventCallback;
    ClickCallback _clickCallback;
    EventCallback _eventCallback;
};

} // namespace stage
