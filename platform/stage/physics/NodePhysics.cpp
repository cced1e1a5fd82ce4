// The physics members of Node: a node carries its body into and out of its scene's world.

#include "stage/base/Log.h"
#include "stage/nodes/Node.h"
#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsWorld.h"

namespace stage {

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == _physicsBody) return;
    // A body serves one node at a time and must be detached from the old node first.
    if (body && body->_node) {
        log("Node::setPhysicsBody: the body already belongs to another node; not attached to '%s'",
            _name.c_str());
        return;
    }
    if (PhysicsBody* old = _physicsBody) {
        _physicsBody = nullptr;
        // The body leaves its world before the release below, which may destroy it.
        if (PhysicsWorld* world = old->getWorld()) world->removeBody(old);
        old->_node = nullptr;
        old->release();
    }
    if (!body) return;
    body->retain();
    body->_node = this;
    _physicsBody = body;
    // Takes the node's pose before the body enters a world, so it does not start at an old
    // position.
    body->syncFromNode();
    if (_running) enterPhysicsWorld();
}

void Node::enterPhysicsWorld() {
    Scene* scene = getScene();
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    // Needs a non-null _physicsBody. A scene without a world also takes the body out of the world
    // it was in.
    if (world)
        world->addBody(_physicsBody);
    else if (PhysicsWorld* current = _physicsBody->getWorld())
        current->removeBody(_physicsBody);
}

void Node::exitPhysicsWorld() {
    if (PhysicsWorld* world = _physicsBody->getWorld()) world->removeBody(_physicsBody);
}

} // namespace stage
