#pragma once
// What joints of the physics world share: the two bodies, the force limit, whether the joined
// bodies still collide, and a tag. A joint acts once it is added to the world of its bodies.

#include "stage/base/Ref.h"

struct cpBody;
struct cpConstraint;

namespace stage {

class PhysicsBody;
class PhysicsWorld;

class PhysicsJoint : public Ref {
public:
    ~PhysicsJoint() override;

    PhysicsBody* getBodyA() const { return _bodyA; }
    PhysicsBody* getBodyB() const { return _bodyB; }
    // The world the joint was added to, or null.
    PhysicsWorld* getWorld() const { return _world; }

    // The largest force the joint uses to hold its bodies; unlimited (PHYSICS_INFINITY) by default.
    // Negative or NaN values are refused.
    void setMaxForce(float force);
    float getMaxForce() const { return _maxForce; }
    // Whether the two joined bodies still collide with each other; true by default.
    void setCollisionEnable(bool enable);
    bool isCollisionEnabled() const { return _collisionEnabled; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    PhysicsJoint() = default;
    // Takes ownership of the constraint; retains both bodies for the joint's life.
    bool init(PhysicsBody* a, PhysicsBody* b, cpConstraint* constraint);
    // The body's simulation handle, its pose first taken from its node.
    static cpBody* bodyAt(PhysicsBody* body);

private:
    friend class PhysicsWorld;

    // The simulation can only solve a joint that holds at least one body it moves.
    bool isSolvable() const;

    PhysicsBody* _bodyA = nullptr;
    PhysicsBody* _bodyB = nullptr;
    cpConstraint* _constraint = nullptr;
    PhysicsWorld* _world = nullptr;
    float _maxForce = 0.0f;
    bool _collisionEnabled = true;
    int _tag = 0;
};

} // namespace stage
