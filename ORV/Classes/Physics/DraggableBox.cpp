#include "Physics/DraggableBox.h"

#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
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
    body->setTag(DragFingers::DRAGGABLE_TAG);
    node->setPhysicsBody(body);
    body->setRotationOffset(0.0f);
    addEvents();
    return true;
}

DraggableBox::~DraggableBox() {
    log("Destructor");
    if (touchListener) {
        // At program exit the engine may be gone before the last release.
        if (Director::existingInstance())
            Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
        touchListener->release();
    }
    fingerNodes.liftAll();
}

void DraggableBox::addEvents() {
    touchListener = EventListenerTouchOneByOne::create();
    touchListener->retain();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touchListener, priority);
}

bool DraggableBox::onTouchBegan(Touch* touch, Event*) {
    if (!alive || !DragFingers::canTake(node)) return false;
    const Vec2 location = touch->getLocation();
    PhysicsBody* body = DragFingers::topmostDraggable(scene->getPhysicsWorld(), location);
    if (!body || body != node->getPhysicsBody()) return false;
    if (onTouchBeganListener) onTouchBeganListener();
    fingerNodes.press(touch->getID(), scene, body, location, forceFactor * body->getMass());
    return true;
}

void DraggableBox::onTouchMoved(Touch* touch, Event*) {
    if (onTouchMovedListener) onTouchMovedListener();
    fingerNodes.move(touch->getID(), touch->getLocation());
}

void DraggableBox::onTouchEnded(Touch* touch, Event*) {
    if (onTouchEndedListener) onTouchEndedListener();
    fingerNodes.lift(touch->getID());
}
