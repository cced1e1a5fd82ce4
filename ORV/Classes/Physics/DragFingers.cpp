#include "Physics/DragFingers.h"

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
    std::sort(shapes.begin(), shapes.end(), isAbove);
    for (PhysicsShape* shape : shapes) {
        PhysicsBody* body = shape->getBody();
        if (body && (body->getTag() & DRAGGABLE_TAG)) return body;
    }
    return nullptr;
}

Node* DragFingers::press(int id, Scene* scene, PhysicsBody* body, const Vec2& point, float maxForce,
                         int jointTag) {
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
    RefPtr<Node> finger = it->second;
    _nodes.erase(it);
    finger->removeFromParentAndCleanup(true);
}

void DragFingers::liftAll() {
    while (!_nodes.empty())
        lift(_nodes.begin()->first);
}

Node* DragFingers::node(int id) const {
    auto it = _nodes.find(id);
    return it == _nodes.end() ? nullptr : it->second.get();
}
