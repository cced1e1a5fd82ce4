/*
 * Forwards touches on a watched node to optional callbacks. The object registers its own listener
 * in init, and its handlers test the touch against the watched node before they call out.
 * Accepting the touch in began is what makes the later moved and ended calls arrive.
 */
#include "Utils/ORVTouch.h"

#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/Touch.h"

ORVTouch* ORVTouch::create(stage::Node* node) {
    return stage::createRef<ORVTouch>(node);
}

bool ORVTouch::init(stage::Node* node) {
    if (!stage::Node::init()) return false;
    watchedNode = node;
    auto* listener = stage::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](stage::Touch* t, stage::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](stage::Touch* t, stage::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](stage::Touch* t, stage::Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool ORVTouch::hits(const stage::Touch* touch) const {
    if (!watchedNode) return false;
    const stage::Node* parent = watchedNode->getParent();
    // The bounding box is expressed in the parent's space, so the touch must be converted there
    // first; without a parent the location is used as it is.
    const stage::Vec2 point =
        parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return watchedNode->getBoundingBox().containsPoint(point);
}

bool ORVTouch::onTouchBegan(stage::Touch* touch, stage::Event* event) {
    if (!hits(touch)) return false;
    if (onTouchBeganListener) onTouchBeganListener(touch, event);
    return true;
}

void ORVTouch::onTouchMoved(stage::Touch* touch, stage::Event* event) {
    if (hits(touch) && onTouchMovedListener) onTouchMovedListener(touch, event);
}

void ORVTouch::onTouchEnded(stage::Touch* touch, stage::Event* event) {
    // There is no hit test here, so a drag that leaves the node still gets its closing call.
    if (onTouchEndedListener) onTouchEndedListener(touch, event);
}
