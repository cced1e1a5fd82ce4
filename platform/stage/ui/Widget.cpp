/*
 * Gives scene nodes touch handling, a press state, checks along the ancestor chain and deep
 * copying. Switching touch on registers a one-by-one listener whose callbacks lead into the
 * onTouch methods; a touch claimed by onTouchBegan() is then followed to its end or cancellation.
 * The handlers pass the event up through the widget ancestors first, if propagation is on, and
 * then run the callbacks set on the widget. _highlighted records whether the finger is still
 * inside, and at release decides between a click and a cancel. clone() makes a new instance, then
 * copies properties, then child widgets.
 */
#include "stage/ui/Widget.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Touch.h"
#include "stage/loader/LayoutComponent.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/nodes/ClippingNode.h"

namespace stage {

Widget* Widget::create() {
    return createRef<Widget>();
}

bool Widget::init() {
    if (!Node::init()) return false;
    initRenderer();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

Widget::~Widget() {
    // The listener's lambdas hold a raw this, so it must leave the dispatcher before the widget is
    // gone. Without a Director the removal is skipped.
    if (_touchListener && Director::existingInstance())
        getEventDispatcher()->removeEventListener(_touchListener);
    _touchListener = nullptr;
}

void Widget::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Cleared directly rather than through setHighlighted(), so that onPressStateChanged() runs
    // once for both changes.
    if (!enabled) _highlighted = false;
    onPressStateChanged();
}

void Widget::setTouchEnabled(bool enabled) {
    // Without this return, enabling twice would register a second listener and lose the pointer
    // needed to remove the first.
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    if (enabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        _touchListener->setSwallowTouches(_swallowTouches);
        _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else if (_touchListener) {
        getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener = nullptr;
    }
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted) return;
    _highlighted = highlighted;
    onPressStateChanged();
}

// Works in the widget's own space, so (0, 0) to the content size is the area however the node is
// moved or scaled: at 100 x 40, local (50, 20) is inside and (120, 20) is not. localPoint is
// filled in even when the answer is false.
bool Widget::hitTest(const Vec2& worldPoint, Vec2* localPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    if (localPoint) *localPoint = local;
    // A widget without area (a button whose picture is missing) is hit nowhere, not at its corner.
    if (_contentSize.width <= 0 || _contentSize.height <= 0) return false;
    return Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(local);
}

// Starts at the parent, so the widget's own bounds are left to hitTest(). One clipping ancestor
// that misses the point is enough to refuse it.
bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* widget = dynamic_cast<Widget*>(n);
        if (widget && widget->isClippingEnabled() && !widget->hitTest(worldPoint)) return false;
        // A stencil's exact shape is not known here: its bounding box stands for it.
        auto* clipper = dynamic_cast<ClippingNode*>(n);
        // The point is brought into the clipper's space to match its stencil's box. An inverted
        // clipper or one without a stencil sets no limit here.
        if (clipper && clipper->getStencil() && !clipper->isInverted() &&
            !clipper->getStencil()->getBoundingBox().containsPoint(clipper->convertToNodeSpace(worldPoint)))
            return false;
    }
    return true;
}

bool Widget::isAncestorsVisible() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Widget::isAncestorsEnabled() const {
    for (const Node* n = this; n; n = n->getParent()) {
        auto* widget = dynamic_cast<const Widget*>(n);
        if (widget && !widget->isEnabled()) return false;
    }
    return true;
}

Widget* Widget::getWidgetParent() const {
    for (Node* n = getParent(); n; n = n->getParent())
        if (auto* widget = dynamic_cast<Widget*>(n)) return widget;
    return nullptr;
}

// Returning false leaves the touch unclaimed, and the other three handlers then hear nothing of
// it.
bool Widget::onTouchBegan(Touch* touch, Event*) {
    _touchedInside = false;
    if (isAncestorsVisible() && isAncestorsEnabled()) {
        _touchBeganPosition = touch->getLocation();
        _touchedInside = hitTest(_touchBeganPosition) && isClippingParentContainsPoint(_touchBeganPosition);
    }
    if (!_touchedInside) return false;
    setHighlighted(true);
    // Code run by the calls below may drop the last reference to this widget; keep holds it until
    // the handler returns.
    RefPtr<Widget> keep(this);
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    reportTouchEvent(TouchEventType::BEGAN);
    return true;
}

// The highlight follows the finger, going off outside and on again when it returns, while MOVED is
// sent in both cases.
void Widget::onTouchMoved(Touch* touch, Event*) {
    _touchMovePosition = touch->getLocation();
    setHighlighted(hitTest(_touchMovePosition) && isClippingParentContainsPoint(_touchMovePosition));
    RefPtr<Widget> keep(this);
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    reportTouchEvent(TouchEventType::MOVED);
}

// The release point is stored but not tested: the highlight left by the last began or moved event
// decides. Ancestors get ENDED either way.
void Widget::onTouchEnded(Touch* touch, Event*) {
    _touchEndPosition = touch->getLocation();
    RefPtr<Widget> keep(this);
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read after the propagation, so an ancestor that clears the highlight there turns the release
    // into CANCELED, and before the reset below, which would lose the answer.
    const bool inside = _highlighted;
    setHighlighted(false);
    reportTouchEvent(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    _touchEndPosition = touch->getLocation();
    RefPtr<Widget> keep(this);
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
    setHighlighted(false);
    reportTouchEvent(TouchEventType::CANCELED);
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    propagateTouchEvent(event, sender, touch);
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(event, sender, touch);
}

void Widget::reportTouchEvent(TouchEventType type) {
    RefPtr<Widget> keep(this);
    if (_touchEventCallback) {
        // A copy is called because the callback may replace or clear the member, which would
        // destroy the function while it runs.
        auto callback = _touchEventCallback;
        callback(this, type);
    }
    if (type == TouchEventType::ENDED && _clickCallback) {
        auto callback = _clickCallback;
        callback(this);
    }
    if (_eventCallback) {
        auto callback = _eventCallback;
        callback(this, static_cast<int>(type));
    }
}

Widget* Widget::findNextFocusedWidget(FocusDirection, Widget* current) {
    return current ? current : this;
}

void Widget::setContentSize(const Size& size) {
    Node::setContentSize(size);
    onSizeChanged();
}

Widget* Widget::createCloneInstance() {
    return Widget::create();
}

void Widget::copySpecialProperties(Widget*) {}

// Children that are not widgets are left out. The recursion through clone() copies the whole
// widget subtree.
void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child))
            if (Widget* copy = widget->clone()) addChild(copy);
}

void Widget::copyProperties(Widget* model) {
    setName(model->getName());
    setTag(model->getTag());
    setActionTag(model->getActionTag());
    setVisible(model->isVisible());
    setEnabled(model->isEnabled());
    setSwallowTouches(model->isSwallowTouches());
    setTouchEnabled(model->isTouchEnabled());
    setPropagateTouchEvents(model->isPropagateTouchEvents());
    setFocusEnabled(model->isFocusEnabled());
    setIgnoreAnchorPointForPosition(model->isIgnoreAnchorPointForPosition());
    setContentSize(model->getContentSize());
    setAnchorPoint(model->getAnchorPoint());
    setPosition(model->getPosition());
    setScale(model->getScaleX(), model->getScaleY());
    setRotation(model->getRotation());
    setSkewX(model->getSkewX());
    setSkewY(model->getSkewY());
    setLocalZOrder(model->getLocalZOrder());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    // The copy shares the model's callbacks but passes itself to them as the sender.
    _touchEventCallback = model->_touchEventCallback;
    _clickCallback = model->_clickCallback;
    _eventCallback = model->_eventCallback;
    if (model->getComponent(NodeCustomProperty::COMPONENT_NAME))
        NodeCustomProperty::attach(this, NodeCustomProperty::getCustomProperty(model));
    if (LayoutComponent* rules = LayoutComponent::getLayout(model)) {
        // Rules this widget already has go first, so the model's take their place.
        removeComponent(LayoutComponent::COMPONENT_NAME);
        if (LayoutComponent* copy = rules->clone()) addComponent(copy);
    }
    copySpecialProperties(model);
}

Widget* Widget::clone() {
    Widget* copy = createCloneInstance();
    if (!copy) return nullptr;
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

} // namespace stage
