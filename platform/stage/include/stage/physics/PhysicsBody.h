#pragma once
// A rigid body of the physics world, carried by one node: its shapes, mass and moment, kind
// (dynamic or not), damping, limits and velocities. Dynamic bodies move their node; moving the
// node of any body moves the body.

#include "stage/base/Geometry.h"
#include "stage/base/Ref.h"
#include "stage/physics/PhysicsMaterial.h"

#include <vector>

struct cpBody;

namespace stage {

class Node;
class PhysicsJoint;
class PhysicsShape;
class PhysicsWorld;

class PhysicsBody : public Ref {
public:
    // An empty body: shapes are added with addShape. Mass and moment given here stay as given.
    static PhysicsBody* create();
    static PhysicsBody* create(float mass, float moment);
    // A body with one shape; its mass and moment come from the shape's density.
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PhysicsMaterial(),
                                     const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                  const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = PhysicsMaterial(),
                                      const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                      float border = 1.0f, const Vec2& offset = Vec2::ZERO);
    PhysicsBody();
    ~PhysicsBody() override;
    bool init();
    bool init(float mass, float moment);

    // Retains the shape. With addMassAndMoment its mass and moment count for the body's. A shape
    // belongs to one body: adding it to a second one is refused (null).
    PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
    const std::vector<PhysicsShape*>& getShapes() const { return _shapes; }
    // The first shape with the tag, or null.
    PhysicsShape* getShape(int tag) const;

    Node* getNode() const { return _node; }
    // The world the body is simulated in while its node runs in a physics scene, or null.
    PhysicsWorld* getWorld() const { return _world; }
    // The joints of the world that hold this body.
    const std::vector<PhysicsJoint*>& getJoints() const { return _joints; }

    // A body that is not dynamic ignores forces and collisions' pushes; it stays where its node
    // puts it, or moves by the velocity it is given. Making a body not dynamic stops it.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return _dynamic; }

    // Setting the mass keeps it against later changes of the shapes' outlines; a moment that was
    // not set is recomputed from the shapes for the new mass. PHYSICS_INFINITY is allowed: the
    // body then ignores forces like a body that is not dynamic. Negative or NaN values are refused.
    void setMass(float mass);
    float getMass() const { return _mass; }
    void setMoment(float moment);
    float getMoment() const { return _moment; }

    // Velocity lost per second: the speed falls by a factor e^-damping each second. 0 by default.
    void setLinearDamping(float damping);
    float getLinearDamping() const { return _linearDamping; }
    void setAngularDamping(float damping);
    float getAngularDamping() const { return _angularDamping; }

    void setGravityEnable(bool enable) { _gravityEnabled = enable; }
    bool isGravityEnabled() const { return _gravityEnabled; }
    // A body that may not rotate keeps its angle whatever hits it.
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return _rotationEnabled; }

    // Largest speed in points per second, and largest angular speed in radians per second.
    // Unlimited (PHYSICS_INFINITY) by default.
    void setVelocityLimit(float limit);
    float getVelocityLimit() const { return _velocityLimit; }
    void setAngularVelocityLimit(float limit);
    float getAngularVelocityLimit() const { return _angularVelocityLimit; }

    // Points per second in scene coordinates. Non-finite values are refused.
    void setVelocity(const Vec2& velocity);
    Vec2 getVelocity() const;
    // Radians per second, counter-clockwise.
    void setAngularVelocity(float velocity);
    float getAngularVelocity() const;

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // The node's rotation is the body's plus this offset (degrees, clockwise). 0 by default.
    void setRotationOffset(float degrees);
    float getRotationOffset() const { return _rotationOffset; }

    // Where the body is: its origin (its node's anchor point) in scene coordinates, and its
    // rotation in degrees clockwise, as of the last step or node move.
    Vec2 getPosition() const;
    float getRotation() const;
    // Conversions between the body's own frame and scene coordinates.
    Vec2 local2World(const Vec2& point) const;
    Vec2 world2Local(const Vec2& point) const;

private:
    friend class Node;
    friend class PhysicsWorld;
    friend class PhysicsJoint;
    friend struct PhysicsCallbacks;

    static PhysicsBody* createWithShape(PhysicsShape* shape);

    // Dynamic with a finite mass: the simulation moves it.
    bool isSimulated() const;
    float effectiveMass() const;
    float effectiveMoment() const;
    float momentForMass(float mass) const;
    void recomputeMass();
    // Pushes kind, mass and moment to the simulation (through the world while it is in one).
    void applyState();
    void applyStateNow();

    // Takes the node's pose and scale; returns whether the body moved.
    bool syncFromNode();
    // Gives the node the body's pose when the simulation moved it.
    void syncToNode();

    cpBody* _cpBody = nullptr;
    std::vector<PhysicsShape*> _shapes;
    std::vector<PhysicsJoint*> _joints;
    Node* _node = nullptr;
    PhysicsWorld* _world = nullptr;

    bool _dynamic = true;
    float _mass = 0.0f;
    float _moment = 0.0f;
    bool _massSet = false;
    bool _momentSet = false;
    float _linearDamping = 0.0f;
    float _angularDamping = 0.0f;
    bool _gravityEnabled = true;
    bool _rotationEnabled = true;
    float _velocityLimit = PHYSICS_INFINITY;
    float _angularVelocityLimit = PHYSICS_INFINITY;
    int _tag = 0;
    float _rotationOffset = 0.0f;
    Vec2 _scale{1.0f, 1.0f};
};

} // namespace stage
