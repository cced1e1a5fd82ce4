/*
 * Gives a node a box body and connects its touches to a DragFingers. The body is built and
 * attached in init, which then registers the touch listener; from there each touch callback passes
 * straight to take, follow or release with the matching user callback.
 */
#include "Physics/DraggableBox.h"

#include "stage/base/Log.h"
#include "stage/core/Touch.h"
#include "stage/nodes/Node.h"
#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsMaterial.h"

using namespace stage;

DraggableBox* DraggableBox::create(Node* node, Scene* scene, float forceFactor, int priority) {
    return create(node, node ? node->getContentSize() : Size(), scene, forceFactor, priority);
}

DraggableBox* DraggableBox::create(Node* node, const Size& size, Scene* scene, float forceFactor,
                                   int priority) {
    return createRefWith<DraggableBox>(
        [&](DraggableBox& box) { return box.init(node, size, scene, forceFactor, priority); });
}

bool DraggableBox::init(Node* node_, const Size& size, Scene* scene_, float forceFactor_, int priority_) {
    // Also catches the null node that the shorter create passes on with an empty size.
    if (!node_ || !scene_) return false;
    PhysicsBody* body = PhysicsBody::createBox(size, PhysicsMaterial(1.0f, 0.0f, 1.0f));
    if (!body) return false;
    node = node_;
    alive = node_;
    scene = scene_;
    forceFactor = forceFactor_;
    priority = priority_;
    body->setLinearDamping(7.0f);
    body->setAngularDamping(7.0f);
    DragFingers::attachDraggableBody(node, body);
    // Comes last because the listener is registered with the priority stored above.
    addEvents();
    return true;
}

DraggableBox::~DraggableBox() {
    log("Destructor");
    // The listener's callbacks hold a plain pointer to this box, so it must go before the box
    // does.
    DragFingers::removeListener(touchListener);
    fingerNodes.liftAll();
}

void DraggableBox::addEvents() {
    touchListener = DragFingers::addTouchListener(this, priority);
}

bool DraggableBox::onTouchBegan(Touch* touch, Event*) {
    // The weak pointer is tested first because node is a plain pointer that dangles once the node
    // is destroyed.
    return alive && fingerNodes.take(touch, node, scene, forceFactor, onTouchBeganListener);
}

void DraggableBox::onTouchMoved(Touch* touch, Event*) {
    fingerNodes.follow(touch, onTouchMovedListener);
}

void DraggableBox::onTouchEnded(Touch* touch, Event*) {
    fingerNodes.release(touch, onTouchEndedListener);
}
