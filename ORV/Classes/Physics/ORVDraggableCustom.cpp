/*
 * Drags a node whose body is built from a named shape, and reports the contacts of that body.
 * Touches run through DragFingers, with canDrag as a gate at their start, while a second listener
 * on the scene receives contacts and filters them down to this node. Both listeners are retained
 * by this object and call back into it through a plain pointer, so the destructor has to remove
 * them.
 */
#include "Physics/ORVDraggableCustom.h"

#include "Physics/PhysicsShapeCache.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/Touch.h"
#include "stage/nodes/Node.h"
#include "stage/nodes/Scene.h"
#include "stage/physics/EventListenerPhysicsContact.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsContact.h"
#include "stage/physics/PhysicsShape.h"

using namespace stage;

namespace {
// The pins of these draggables carry a tag of their own.
constexpr int PIN_TAG = 129;
} // namespace

ORVDraggableCustom* ORVDraggableCustom::create(Node* node, const std::string& shapeName, Scene* scene,
                                               float forceFactor, int priority) {
    return createRefWith<ORVDraggableCustom>(
        [&](ORVDraggableCustom& d) { return d.init(node, shapeName, scene, forceFactor, priority); });
}

bool ORVDraggableCustom::init(Node* node_, const std::string& shapeName, Scene* scene_, float forceFactor_,
                              int priority_) {
    if (!node_ || !scene_) return false;
    PhysicsBody* body = PhysicsShapeCache::getInstance()->createBodyWithName(shapeName);
    // Leaves before any field or listener is set, so the destructor then finds null listeners,
    // which removeListener skips.
    if (!body) return false;
    node = node_;
    alive = node_;
    scene = scene_;
    forceFactor = forceFactor_;
    priority = priority_;
    DragFingers::attachDraggableBody(node, body);
    addEvents();
    return true;
}

ORVDraggableCustom::~ORVDraggableCustom() {
    DragFingers::removeListener(touchListener);
    DragFingers::removeListener(contactListener);
    fingerNodes.liftAll();
}

void ORVDraggableCustom::addEvents() {
    touchListener = DragFingers::addTouchListener(this, priority);
    contactListener = EventListenerPhysicsContact::create();
    contactListener->retain();
    contactListener->onContactBegin = [this](PhysicsContact& contact) { return onContactBegin(contact); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(contactListener,
                                                                                          scene);
}

bool ORVDraggableCustom::onTouchBegan(Touch* touch, Event*) {
    // canDrag is read only here, so switching it off refuses new touches but lets a running drag
    // go on to its end. A refused touch is not swallowed.
    return canDrag && alive &&
           fingerNodes.take(touch, node, scene, forceFactor, onTouchBeganListener, PIN_TAG);
}

void ORVDraggableCustom::onTouchMoved(Touch* touch, Event*) {
    fingerNodes.follow(touch, onTouchMovedListener);
}

void ORVDraggableCustom::onTouchEnded(Touch* touch, Event*) {
    fingerNodes.release(touch, onTouchEndedListener);
}

bool ORVDraggableCustom::onContactBegin(PhysicsContact& contact) {
    const Node* own = alive.get();
    auto nodeOf = [](const PhysicsShape* shape) {
        return shape && shape->getBody() ? shape->getBody()->getNode() : nullptr;
    };
    // The test of own matters: with the node gone it is null, and a shape whose body has no node
    // would otherwise compare equal to it.
    if (own && onContactBeginListener &&
        (nodeOf(contact.getShapeA()) == own || nodeOf(contact.getShapeB()) == own))
        onContactBeginListener(contact);
    return true;
}

PhysicsBody* ORVDraggableCustom::getPhysicsBody() const {
    // Asks the node afresh, and only while the weak pointer shows that it still exists.
    return alive ? node->getPhysicsBody() : nullptr;
}
