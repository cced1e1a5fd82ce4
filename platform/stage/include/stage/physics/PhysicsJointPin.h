#pragma once
// A joint that pins two bodies together at one point: each may turn about it, neither may leave it.

#include "stage/base/Vec.h"
#include "stage/physics/PhysicsJoint.h"

namespace stage {

class PhysicsJointPin : public PhysicsJoint {
public:
    // The anchor is in scene coordinates, taken where the bodies' nodes are now. Null for a missing
    // body, the same body twice or a non-finite anchor.
    static PhysicsJointPin* create(PhysicsBody* a, PhysicsBody* b, const Vec2& anchor);

private:
    PhysicsJointPin() = default;
};

} // namespace stage
