#include "stage/physics/PhysicsJoint.h"

#include "stage/base/Log.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsMaterial.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

namespace stage {

bool PhysicsJoint::init(PhysicsBody* a, PhysicsBody* b, cpConstraint* constraint) {
    if (!a || !b || !constraint) return false;
    a->retain();
    b->retain();
    _bodyA = a;
    _bodyB = b;
    _constraint = constraint;
    cpConstraintSetUserData(constraint, this);
    _maxForce = PHYSICS_INFINITY;
    return true;
}

PhysicsJoint::~PhysicsJoint() {
    // The world holds a joint for as long as its constraint is simulated.
    if (_constraint) cpConstraintFree(_constraint);
    if (_bodyA) _bodyA->release();
    if (_bodyB) _bodyB->release();
}

cpBody* PhysicsJoint::bodyAt(PhysicsBody* body) {
    // The anchor is taken where the node is now, not where the last step left the body.
    body->syncFromNode();
    return body->_cpBody;
}

void PhysicsJoint::setMaxForce(float force) {
    if (std::isnan(force) || force < 0.0f) {
        log("PhysicsJoint::setMaxForce: invalid force %g", force);
        return;
    }
    _maxForce = force;
    cpConstraintSetMaxForce(_constraint, force);
}

void PhysicsJoint::setCollisionEnable(bool enable) {
    _collisionEnabled = enable;
    cpConstraintSetCollideBodies(_constraint, enable);
}

bool PhysicsJoint::isSolvable() const {
    return _bodyA->isSimulated() || _bodyB->isSimulated();
}

} // namespace stage
