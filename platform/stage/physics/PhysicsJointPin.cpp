/*
 * Pins two bodies together at one point: create() checks its input, builds a Chipmunk pivot
 * constraint and hands back an autoreleased joint, or null.
 */
#include "stage/physics/PhysicsJointPin.h"

#include "stage/base/Log.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <new>

namespace stage {

PhysicsJointPin* PhysicsJointPin::create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchor) {
    if (!a || !b || a == b || !std::isfinite(anchor.x) || !std::isfinite(anchor.y)) {
        log("PhysicsJointPin::create: needs two different bodies and a finite anchor");
        return nullptr;
    }
    auto* joint = new (std::nothrow) PhysicsJointPin();
    if (!joint) return nullptr;
    cpConstraint* constraint = cpPivotJointNew(bodyAt(a), bodyAt(b), cpv(anchor.x, anchor.y));
    if (!joint->init(a, b, constraint)) {
        // init() takes over the constraint only when it succeeds, so here the joint's destructor
        // would not free it.
        if (constraint) cpConstraintFree(constraint);
        delete joint;
        return nullptr;
    }
    joint->autorelease();
    return joint;
}

} // namespace stage
