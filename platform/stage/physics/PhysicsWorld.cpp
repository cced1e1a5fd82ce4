/*
 * Runs a scene's physics on a Chipmunk space and keeps it in step with the scene's nodes. Each
 * frame update() copies node placement into the bodies, runs fixed time steps and copies the
 * results back. Adding or removing a body or joint changes the world's lists at once, then
 * reconcile() brings the space into line, waiting until the step is over if the space is locked.
 * Contact callbacks from Chipmunk are counted per pair of shapes in _touching, so listeners hear
 * one begin and one separate for a pair.
 */
#include "stage/physics/PhysicsWorld.h"

#include "PhysicsCallbacks.h"
#include "stage/base/Log.h"
#include "stage/base/Ref.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/Scheduler.h"
#include "stage/nodes/DrawNode.h"
#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsContact.h"
#include "stage/physics/PhysicsJoint.h"
#include "stage/physics/PhysicsShape.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {
cpVect toCp(const Vec2& v) {
    return cpv(v.x, v.y);
}

PhysicsShape* shapeOf(const cpShape* shape) {
    return static_cast<PhysicsShape*>(cpShapeGetUserData(shape));
}

// Orders the two by address, so a pair finds the same _touching entry whichever shape Chipmunk
// names first.
std::pair<const PhysicsShape*, const PhysicsShape*> pairOf(const PhysicsShape* a, const PhysicsShape* b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

template <class T> void erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
} // namespace

// The world is stored twice: as the space's user data, for the deferred reconcile callbacks, and
// as the handler's, which Chipmunk passes to the contact callbacks.
PhysicsWorld::PhysicsWorld(Scene* scene) : _scene(scene) {
    _space = cpSpaceNew();
    cpSpaceSetUserData(_space, this);
    cpSpaceSetGravity(_space, toCp(_gravity));
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(_space);
    handler->beginFunc = PhysicsCallbacks::contactBegin;
    handler->separateFunc = PhysicsCallbacks::contactSeparate;
    handler->userData = this;
    Director::getInstance()->getScheduler()->scheduleUpdate(this, UPDATE_PRIORITY, false,
                                                            [this](float dt) { update(dt); });
}

// Joints go first, then bodies, and the space last, since taking each of them out still uses the
// space. The director may already be gone at shutdown, so it is not created anew just to
// unschedule.
PhysicsWorld::~PhysicsWorld() {
    if (Director* director = Director::existingInstance()) director->getScheduler()->unscheduleUpdate(this);
    // The scene is going: nobody hears the contacts that end with it.
    _tearingDown = true;
    removeAllJoints();
    while (!_bodies.empty())
        removeBody(_bodies.back());
    cpSpaceFree(_space);
    if (_debugDraw) _debugDraw->release();
}

// ---- Settings ------------------------------------------------------------------------------

void PhysicsWorld::setGravity(const Vec2& gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) {
        log("PhysicsWorld::setGravity: invalid gravity");
        return;
    }
    _gravity = gravity;
    cpSpaceSetGravity(_space, toCp(gravity));
}

// Scales the time fed to update(), not the step size: speed 2 runs about twice as many steps, and
// 0 stops the simulation.
void PhysicsWorld::setSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0.0f) {
        log("PhysicsWorld::setSpeed: invalid speed %g", speed);
        return;
    }
    _speed = speed;
}

void PhysicsWorld::setFixedTimeStep(float seconds) {
    // update() divides by the step, so zero must never get in.
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        log("PhysicsWorld::setFixedTimeStep: invalid step %g", seconds);
        return;
    }
    _timeStep = seconds;
}

PhysicsBody* PhysicsWorld::getBody(int tag) const {
    for (PhysicsBody* body : _bodies)
        if (body->getTag() == tag) return body;
    return nullptr;
}

// ---- Bodies --------------------------------------------------------------------------------

void PhysicsWorld::addBody(PhysicsBody* body) {
    // Adding a body again changes nothing, so the world holds one reference per listed body.
    if (body->_world == this) return;
    if (body->_world) body->_world->removeBody(body);
    body->retain();
    _bodies.push_back(body);
    body->_world = this;
    // The body takes its node's placement before it enters the space, so it does not start from a
    // stale position.
    body->syncFromNode();
    reconcile(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (body->_world != this) return;
    // Works on a copy, because removeJoint() erases from this same list.
    for (PhysicsJoint* joint : std::vector<PhysicsJoint*>(body->_joints))
        removeJoint(joint);
    erase(_bodies, body);
    // Cleared before reconcile(), which reads it to decide whether the body belongs in the space.
    // The world's reference is released last, as it may be the final one.
    body->_world = nullptr;
    reconcile(body);
    body->release();
}

bool PhysicsWorld::isLocked() const {
    return cpSpaceIsLocked(_space);
}

// Chipmunk forbids adding or removing during a step, so the work waits for a post-step callback. A
// second request for the same key is refused, hence the retain only on success. The callback looks
// at the state it finds then, so a body added and removed within one step simply stays out.
void PhysicsWorld::reconcile(PhysicsBody* body) {
    if (!isLocked())
        reconcileNow(body);
    else if (cpSpaceAddPostStepCallback(_space, PhysicsCallbacks::reconcileBody, body, body))
        body->retain();
}

void PhysicsWorld::reconcile(PhysicsJoint* joint) {
    if (!isLocked())
        reconcileNow(joint);
    else if (cpSpaceAddPostStepCallback(_space, PhysicsCallbacks::reconcileJoint, joint, joint))
        joint->retain();
}

// Makes the space match body->_world in either direction, and does nothing twice: each add or
// remove first asks whether the space already contains the item.
void PhysicsWorld::reconcileNow(PhysicsBody* body) {
    cpBody* cpbody = body->_cpBody;
    if (body->_world == this) {
        body->applyStateNow();
        if (!cpSpaceContainsBody(_space, cpbody)) {
            if (cpBodyGetSpace(cpbody)) {
                log("PhysicsWorld: a body cannot be in two worlds at once");
                return;
            }
            cpSpaceAddBody(_space, cpbody);
        }
    }
    // Contacts that end here may reach listeners that change the body again: look at its state
    // afresh for every shape.
    for (PhysicsShape* shape : std::vector<PhysicsShape*>(body->_shapes)) {
        for (cpShape* s : shape->_cpShapes) {
            const bool wanted = body->_world == this && cpSpaceContainsBody(_space, cpbody);
            if (wanted && !cpSpaceContainsShape(_space, s)) cpSpaceAddShape(_space, s);
            if (!wanted && cpSpaceContainsShape(_space, s)) cpSpaceRemoveShape(_space, s);
        }
    }
    if (body->_world == this) {
        // Chipmunk does not refresh the shapes of static bodies while stepping, so their new
        // placement has to be indexed explicitly.
        cpSpaceReindexShapesForBody(_space, cpbody);
        return;
    }
    // Goes after its shapes, so that no shape in the space refers to a body outside it.
    if (cpSpaceContainsBody(_space, cpbody)) cpSpaceRemoveBody(_space, cpbody);
    // Out of the simulation, the body takes the settings it was given meanwhile.
    if (!body->_world) body->applyStateNow();
    // Clears what the removals above left behind, since the keys are bare shape pointers and must
    // not outlive the shapes.
    for (auto it = _touching.begin(); it != _touching.end();) {
        const bool mine = (it->first.first && it->first.first->_body == body) ||
                          (it->first.second && it->first.second->_body == body);
        it = mine ? _touching.erase(it) : std::next(it);
    }
}

// Reindexes only bodies for which syncFromNode() returns true. Chipmunk aborts on a reindex while
// locked, so that part is skipped during a step.
void PhysicsWorld::syncBodiesFromNodes() {
    const bool locked = isLocked();
    for (PhysicsBody* body : std::vector<PhysicsBody*>(_bodies))
        if (body->syncFromNode() && !locked && body->_world == this)
            cpSpaceReindexShapesForBody(_space, body->_cpBody);
}

void PhysicsWorld::syncNodesFromBodies() {
    // The references keep each body alive if updating a node leads to its removal; the world check
    // then skips it.
    std::vector<RefPtr<PhysicsBody>> bodies(_bodies.begin(), _bodies.end());
    for (const RefPtr<PhysicsBody>& body : bodies)
        if (body->_world == this) body->syncToNode();
}

// ---- Joints --------------------------------------------------------------------------------

bool PhysicsWorld::addJoint(PhysicsJoint* joint) {
    if (!joint) return false;
    if (joint->_world) {
        log("PhysicsWorld::addJoint: the joint is already in a world");
        return false;
    }
    if (joint->_bodyA->_world != this || joint->_bodyB->_world != this) {
        log("PhysicsWorld::addJoint: both bodies must be in this world");
        return false;
    }
    joint->retain();
    _joints.push_back(joint);
    joint->_world = this;
    // Both bodies list the joint, so removing either one from the world takes the joint out too.
    joint->_bodyA->_joints.push_back(joint);
    joint->_bodyB->_joints.push_back(joint);
    reconcile(joint);
    return true;
}

// Undoes addJoint(). The destructor frees the constraint, which must have left the space by then;
// during a step the reference held by the deferred callback ensures that.
void PhysicsWorld::removeJoint(PhysicsJoint* joint) {
    if (!joint || joint->_world != this) return;
    erase(_joints, joint);
    erase(joint->_bodyA->_joints, joint);
    erase(joint->_bodyB->_joints, joint);
    joint->_world = nullptr;
    reconcile(joint);
    joint->release();
}

void PhysicsWorld::removeAllJoints() {
    while (!_joints.empty())
        removeJoint(_joints.back());
}

// Also called ahead of each step, so a joint enters or leaves the space as its bodies start or
// stop being simulated.
void PhysicsWorld::reconcileNow(PhysicsJoint* joint) {
    const bool wanted = joint->_world == this && joint->isSolvable();
    const bool present = cpSpaceContainsConstraint(_space, joint->_constraint);
    if (wanted && !present) cpSpaceAddConstraint(_space, joint->_constraint);
    if (!wanted && present) cpSpaceRemoveConstraint(_space, joint->_constraint);
}

// ---- Queries -------------------------------------------------------------------------------

std::vector<PhysicsShape*> PhysicsWorld::getShapes(const Vec2& point) {
    std::vector<PhysicsShape*> shapes;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return shapes;
    // Nodes may have moved since the last step; the query should find shapes where the nodes are
    // now.
    syncBodiesFromNodes();
    // Distance 0 limits the hits to shapes that contain the point, and the filter lets all
    // categories through.
    cpSpacePointQuery(_space, toCp(point), 0.0, CP_SHAPE_FILTER_ALL, PhysicsCallbacks::collectShape, &shapes);
    return shapes;
}

PhysicsShape* PhysicsWorld::getShape(const Vec2& point) {
    const std::vector<PhysicsShape*> shapes = getShapes(point);
    // Just the first shape Chipmunk reported; overlapping shapes are not ranked.
    return shapes.empty() ? nullptr : shapes.front();
}

void PhysicsCallbacks::collectShape(cpShape* s, cpVect, cpFloat, cpVect, void* data) {
    // Points to the result vector in getShapes(), which lives until the query returns.
    auto* shapes = static_cast<std::vector<PhysicsShape*>*>(data);
    PhysicsShape* shape = shapeOf(s);
    // An edge box answers once, however many of its edges the point touches.
    if (shape && shape->getBody() && std::find(shapes->begin(), shapes->end(), shape) == shapes->end())
        shapes->push_back(shape);
}

// ---- Stepping ------------------------------------------------------------------------------

void PhysicsWorld::update(float dt) {
    if (!_scene->isRunning() || _scene->isPaused() || !(dt > 0.0f) || !std::isfinite(dt)) return;
    // Time too short for a whole step is carried over. With a step of 0.02 and speed 1, a frame of
    // 0.05 runs 2 steps and leaves 0.01 for the next frame.
    _pendingTime += static_cast<double>(dt) * _speed;
    // The tolerance keeps float frame times from losing a step to rounding.
    int steps = static_cast<int>(std::floor(_pendingTime / _timeStep + 1e-6));
    if (steps <= 0) return;
    if (steps > MAX_STEPS_PER_FRAME) {
        steps = MAX_STEPS_PER_FRAME;
        // Drops the backlog after a long frame. The simulation falls behind real time, instead of
        // running the maximum again and again to catch up.
        _pendingTime = 0.0;
    } else {
        // The tolerance above can grant a step slightly early, which would leave a tiny negative
        // rest.
        _pendingTime = std::max(0.0, _pendingTime - steps * _timeStep);
    }
    syncBodiesFromNodes();
    for (int i = 0; i < steps; ++i) {
        // A joint between two bodies the simulation does not move cannot be solved: it waits.
        for (PhysicsJoint* joint : std::vector<PhysicsJoint*>(_joints))
            reconcileNow(joint);
        // Chipmunk is most stable with a constant step, so the frame time never reaches it
        // directly.
        cpSpaceStep(_space, _timeStep);
    }
    syncNodesFromBodies();
}

// ---- Contacts ------------------------------------------------------------------------------

bool PhysicsWorld::contactBegan(cpArbiter* arbiter) {
    CP_ARBITER_GET_SHAPES(arbiter, a, b);
    PhysicsShape* shapeA = shapeOf(a);
    PhysicsShape* shapeB = shapeOf(b);
    // Returning false makes Chipmunk ignore the pair until it separates.
    if (!shapeA || !shapeB) return false;
    const PhysicsBody* bodyA = shapeA->getBody();
    const PhysicsBody* bodyB = shapeB->getBody();
    // A body on its way out of the world touches nothing.
    if (!bodyA || !bodyB || bodyA->_world != this || bodyB->_world != this) return false;
    // Two bodies the simulation does not move cannot push each other.
    const bool collide =
        PhysicsShape::collides(*shapeA, *shapeB) && (bodyA->isSimulated() || bodyB->isSimulated());
    // Reporting does not depend on colliding: a pair that passes through each other can still send
    // events.
    if (_tearingDown || !PhysicsShape::reportsContact(*shapeA, *shapeB)) return collide;

    // Marks the arbiter as counted, so that contactSeparated() can tell it from those that were
    // never reported.
    cpArbiterSetUserData(arbiter, this);
    const auto key = pairOf(shapeA, shapeB);
    auto found = _touching.find(key);
    if (found != _touching.end()) {
        // An edge box has four Chipmunk shapes, so a ball in its corner makes two arbiters for one
        // pair. The second raises the count to 2 and reuses the listener's answer without a new
        // event.
        ++found->second.arbiters;
        return collide && found->second.proceed;
    }
    // Entered before the event goes out, so the pair is already on record while listeners run.
    _touching[key] = Touching{1, true};
    auto* contact = new PhysicsContact(shapeA, shapeB, PhysicsContact::EventCode::BEGIN);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(contact);
    const bool proceed = contact->shouldProceed();
    contact->release();
    // A listener may have taken one of the shapes out meanwhile.
    found = _touching.find(key);
    // The lookup is repeated because a listener may change the map and invalidate the earlier
    // iterator.
    if (found != _touching.end()) found->second.proceed = proceed;
    return collide && proceed;
}

void PhysicsWorld::contactSeparated(cpArbiter* arbiter) {
    if (!cpArbiterGetUserData(arbiter)) return;
    cpArbiterSetUserData(arbiter, nullptr);
    CP_ARBITER_GET_SHAPES(arbiter, a, b);
    PhysicsShape* shapeA = shapeOf(a);
    PhysicsShape* shapeB = shapeOf(b);
    auto found = _touching.find(pairOf(shapeA, shapeB));
    // The entry may already be gone with its body. Otherwise only the last arbiter ends the
    // contact: for the ball in the corner the count goes from 2 to 1 silently, then to 0 with an
    // event.
    if (found == _touching.end() || --found->second.arbiters > 0) return;
    _touching.erase(found);
    // The count is still kept while the world is torn down, but no event is sent.
    if (_tearingDown) return;
    auto* contact = new PhysicsContact(shapeA, shapeB, PhysicsContact::EventCode::SEPARATE);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(contact);
    contact->release();
}

cpBool PhysicsCallbacks::contactBegin(cpArbiter* arbiter, cpSpace*, cpDataPointer world) {
    return static_cast<PhysicsWorld*>(world)->contactBegan(arbiter);
}

void PhysicsCallbacks::contactSeparate(cpArbiter* arbiter, cpSpace*, cpDataPointer world) {
    static_cast<PhysicsWorld*>(world)->contactSeparated(arbiter);
}

void PhysicsCallbacks::reconcileBody(cpSpace* space, void*, void* data) {
    auto* body = static_cast<PhysicsBody*>(data);
    static_cast<PhysicsWorld*>(cpSpaceGetUserData(space))->reconcileNow(body);
    // Balances the retain in reconcile(). If the body was removed during the step this may be the
    // last reference, so it must follow reconcileNow().
    body->release();
}

void PhysicsCallbacks::reconcileJoint(cpSpace* space, void*, void* data) {
    auto* joint = static_cast<PhysicsJoint*>(data);
    // The space's user data, set in the constructor, leads back to the world.
    static_cast<PhysicsWorld*>(cpSpaceGetUserData(space))->reconcileNow(joint);
    joint->release();
}

} // namespace stage
