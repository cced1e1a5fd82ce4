/*
 * Turns touches into pulls on physics bodies through a map from touch id to finger node. A touch
 * that passes take gets an entry from press, follow moves that entry's node, and release drops it
 * through lift, while the pin does the pulling. One touch must keep the same id throughout. Move
 * and lift ignore an id without an entry, so a repeated end changes nothing.
 */
#include "Physics/DragFingers.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/Touch.h"
#include "stage/nodes/Node.h"
#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsJointPin.h"
#include "stage/physics/PhysicsMaterial.h"
#include "stage/physics/PhysicsShape.h"
#include "stage/physics/PhysicsWorld.h"

#include <algorithm>

using namespace stage;

DragFingers::~DragFingers() {
    liftAll();
}

void DragFingers::attachDraggableBody(Node* node, PhysicsBody* body) {
    // Replaces the whole tag, so a caller that wants further bits must add them after this call
    // and keep this one.
    body->setTag(DRAGGABLE_TAG);
    node->setPhysicsBody(body);
    body->setRotationOffset(0.0f);
}

bool DragFingers::canTake(const Node* node) {
    if (!node || !node->isRunning()) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (n->isPaused()) return false;
    return true;
}

bool DragFingers::isAbove(PhysicsShape* a, PhysicsShape* b) {
    const Node* nodeA = a->getBody() ? a->getBody()->getNode() : nullptr;
    const Node* nodeB = b->getBody() ? b->getBody()->getNode() : nullptr;
    const int za = nodeA ? nodeA->getLocalZOrder() : 0;
    const int zb = nodeB ? nodeB->getLocalZOrder() : 0;
    return za > zb;
}

PhysicsBody* DragFingers::topmostDraggable(PhysicsWorld* world, const Vec2& point) {
    if (!world) return nullptr;
    std::vector<PhysicsShape*> shapes = world->getShapes(point);
    // The order makes the first match the topmost. Shapes without the tag bit are passed over, not
    // treated as cover: an untagged shape at z 5 over a tagged one at z 3 still yields the z 3
    // body.
    std::sort(shapes.begin(), shapes.end(), isAbove);
    for (PhysicsShape* shape : shapes) {
        PhysicsBody* body = shape->getBody();
        if (body && (body->getTag() & DRAGGABLE_TAG)) return body;
    }
    return nullptr;
}

void DragFingers::addFixed(EventListener* listener, int priority) {
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, priority);
}

void DragFingers::removeListener(EventListener* listener) {
    if (!listener) return;
    // At program exit the engine may be gone before the last release.
    if (Director::existingInstance())
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    // Balances the owner's retain, so it must happen even when the dispatcher is already gone.
    listener->release();
}

bool DragFingers::take(Touch* touch, Node* node, Scene* scene, float forceFactor,
                       const std::function<void()>& began, int jointTag) {
    if (!canTake(node) || !scene) return false;
    const Vec2 location = touch->getLocation();
    PhysicsBody* body = topmostDraggable(scene->getPhysicsWorld(), location);
    if (!body || body != node->getPhysicsBody()) return false;
    if (began) began();
    // Scaling by mass gives light and heavy bodies the same top acceleration: factor 20000 and
    // mass 2 allow a force of 40000.
    press(touch->getID(), scene, body, location, forceFactor * body->getMass(), jointTag);
    return true;
}

void DragFingers::follow(Touch* touch, const std::function<void()>& moved) {
    if (moved) moved();
    move(touch->getID(), touch->getLocation());
}

void DragFingers::release(Touch* touch, const std::function<void()>& ended) {
    if (ended) ended();
    lift(touch->getID());
}

Node* DragFingers::press(int id, Scene* scene, PhysicsBody* body, const Vec2& point, float maxForce,
                         int jointTag) {
    // Needed because emplace keeps an existing entry: the new finger would stay in the scene with
    // nothing left to lift it.
    lift(id);
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (!world || !body) return nullptr;
    Node* finger = Node::create();
    PhysicsBody* fingerBody = PhysicsBody::create(PHYSICS_INFINITY, PHYSICS_INFINITY);
    fingerBody->setDynamic(false);
    finger->setPhysicsBody(fingerBody);
    finger->setPosition(point);
    scene->addChild(finger);
    PhysicsJointPin* pin = PhysicsJointPin::create(fingerBody, body, point);
    if (!pin) {
        finger->removeFromParentAndCleanup(true);
        return nullptr;
    }
    pin->setMaxForce(maxForce);
    pin->setTag(jointTag);
    world->addJoint(pin);
    _nodes.emplace(id, finger);
    return finger;
}

void DragFingers::move(int id, const Vec2& point) {
    auto it = _nodes.find(id);
    if (it != _nodes.end()) it->second->setPosition(point);
}

void DragFingers::lift(int id) {
    auto it = _nodes.find(id);
    if (it == _nodes.end()) return;
    // This reference keeps the node alive once the erase has dropped the map's own.
    RefPtr<Node> finger = it->second;
    _nodes.erase(it);
    finger->removeFromParentAndCleanup(true);
}

void DragFingers::liftAll() {
    // Starts from begin() on each pass because lift erases the entry, which would invalidate a
    // running iterator.
    while (!_nodes.empty())
        lift(_nodes.begin()->first);
}

Node* DragFingers::node(int id) const {
    auto it = _nodes.find(id);
    return it == _nodes.end() ? nullptr : it->second.get();
}
