/*
 * Wraps a Chipmunk body and keeps it in step with a node. syncFromNode() copies the node's scale
 * and pose to the body, and syncToNode() writes simulated motion back. Mass and moment come from
 * the shapes until they are set explicitly, and changes to them pass through applyState(), which
 * leaves the update to the world if one holds the body. Damping, speed limits and the gravity
 * switch take effect in updateVelocity(), which Chipmunk calls while stepping.
 */
#include "stage/physics/PhysicsBody.h"

#include "PhysicsCallbacks.h"
#include "stage/base/Log.h"
#include "stage/base/Mat4.h"
#include "stage/nodes/Node.h"
#include "stage/physics/PhysicsShape.h"
#include "stage/physics/PhysicsWorld.h"

#include <cmath>

namespace stage {

namespace {
// Differences below these come from float round trips through the node's transform, not from moves.
constexpr double POSITION_TOLERANCE = 1e-2;
// In radians.
constexpr double ANGLE_TOLERANCE = 1e-4;
// Relative to the current scale: at scale 2, changes up to 2e-5 are ignored.
constexpr double SCALE_TOLERANCE = 1e-5;

// Infinity is accepted on purpose: an infinite mass makes a body that is not simulated, and an
// infinite limit means no limit.
bool validAmount(float value) {
    return !std::isnan(value) && value >= 0.0f;
}

// The node's transform into its scene's space (the root's own transform is left out, so a scene
// that a transition moves keeps its bodies where they were).
Mat4 nodeToScene(const Node* node) {
    // The loop stops at the root, the one ancestor without a parent. A node that has no parent
    // itself still contributes its own transform.
    Mat4 t = node->getNodeToParentTransform();
    for (const Node* p = node->getParent(); p && p->getParent(); p = p->getParent())
        t = p->getNodeToParentTransform() * t;
    return t;
}

Mat4 parentToScene(const Node* node) {
    const Node* parent = node->getParent();
    // A parent that is the root gives the identity; nodeToScene() would include the root's own
    // transform in that case.
    return parent && parent->getParent() ? nodeToScene(parent) : Mat4::IDENTITY;
}

double angleOf(const Mat4& t) {
    // The direction of the transformed x axis, counterclockwise in radians, while node rotation is
    // clockwise in degrees.
    return std::atan2(t.m[1], t.m[0]);
}

double toRadians(double degrees) {
    return degrees * M_PI / 180.0;
}

double toDegrees(double radians) {
    return radians * 180.0 / M_PI;
}
} // namespace

PhysicsBody::PhysicsBody() = default;

bool PhysicsBody::init() {
    _cpBody = cpBodyNew(1.0, 1.0);
    if (!_cpBody) return false;
    // Lets updateVelocity() find this object from the bare Chipmunk body.
    cpBodySetUserData(_cpBody, this);
    cpBodySetVelocityUpdateFunc(_cpBody, PhysicsCallbacks::updateVelocity);
    applyStateNow();
    return true;
}

bool PhysicsBody::init(float mass, float moment) {
    if (!validAmount(mass) || !validAmount(moment)) {
        log("PhysicsBody::create: invalid mass %g or moment %g", mass, moment);
        return false;
    }
    if (!init()) return false;
    _mass = mass;
    _moment = moment;
    // Marked as set, so shapes added later no longer decide the moment, though their mass is still
    // added to this one.
    _massSet = _momentSet = true;
    applyStateNow();
    return true;
}

PhysicsBody::~PhysicsBody() {
    // Shapes can outlive the body if someone else retains them, so their links to it are cut
    // before it is freed.
    for (PhysicsShape* shape : _shapes) {
        shape->_body = nullptr;
        for (cpShape* s : shape->_cpShapes)
            cpShapeSetBody(s, nullptr);
        shape->release();
    }
    if (_cpBody) cpBodyFree(_cpBody);
}

PhysicsBody* PhysicsBody::create() {
    return createRef<PhysicsBody>();
}

PhysicsBody* PhysicsBody::create(float mass, float moment) {
    return createRef<PhysicsBody>(mass, moment);
}

PhysicsBody* PhysicsBody::createWithShape(PhysicsShape* shape) {
    if (!shape) return nullptr;
    PhysicsBody* body = create();
    if (body) body->addShape(shape);
    return body;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    return createWithShape(PhysicsShape::createCircle(radius, material, offset));
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    return createWithShape(PhysicsShape::createBox(size, material, offset));
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset) {
    return createWithShape(PhysicsShape::createPolygon(points, count, material, offset));
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset) {
    return createWithShape(PhysicsShape::createEdgeBox(size, material, border, offset));
}

// ---- Shapes --------------------------------------------------------------------------------

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment) {
    if (!shape) return nullptr;
    // Adding the same shape twice is harmless and returns it; a shape of another body is refused.
    if (shape->_body) {
        if (shape->_body == this) return shape;
        log("PhysicsBody::addShape: the shape already belongs to another body");
        return nullptr;
    }
    shape->retain();
    shape->_body = this;
    shape->_countsForMass = addMassAndMoment;
    for (cpShape* s : shape->_cpShapes)
        cpShapeSetBody(s, _cpBody);
    // Scaled before its mass is read below, so it counts at the body's current scale.
    shape->setScale(_scale);
    _shapes.push_back(shape);
    // An explicit mass grows with each counted shape: 5 plus a shape of 2 gives 7. Without one,
    // recomputeMass() sums the shapes instead.
    if (addMassAndMoment && _massSet) _mass += shape->getMass();
    recomputeMass();
    applyState();
    return shape;
}

PhysicsShape* PhysicsBody::getShape(int tag) const {
    for (PhysicsShape* shape : _shapes)
        if (shape->getTag() == tag) return shape;
    return nullptr;
}

// ---- Mass ----------------------------------------------------------------------------------

float PhysicsBody::momentForMass(float mass) const {
    double shapeMass = 0.0, shapeMoment = 0.0, area = 0.0, areaMoment = 0.0;
    for (const PhysicsShape* shape : _shapes) {
        if (!shape->_countsForMass) continue;
        shapeMass += shape->getMass();
        shapeMoment += shape->getMoment();
        area += shape->getArea();
        areaMoment += static_cast<double>(shape->getArea()) * shape->getUnitMoment();
    }
    // Zero means no moment could be derived; effectiveMoment() replaces it with a usable value.
    if (area <= 0.0 || mass == 0.0f) return 0.0f;
    // The shapes keep their share of the mass; without finite densities to weigh them, their areas do.
    if (std::isfinite(shapeMass) && shapeMass > 0.0)
        return static_cast<float>(shapeMoment * (mass / shapeMass));
    // The moment per unit of mass, averaged by area: areas 4 and 6 with unit moments 1 and 2 give
    // 16 / 10 = 1.6, so a mass of 5 gets a moment of 8.
    return static_cast<float>(mass * (areaMoment / area));
}

void PhysicsBody::recomputeMass() {
    // Explicit values are left alone. The mass is settled first because the derived moment depends
    // on it.
    if (!_massSet) {
        double mass = 0.0;
        for (const PhysicsShape* shape : _shapes)
            if (shape->_countsForMass) mass += shape->getMass();
        _mass = static_cast<float>(mass);
    }
    if (!_momentSet) _moment = momentForMass(_mass);
}

bool PhysicsBody::isSimulated() const {
    // A body set as dynamic but with infinite mass counts as not simulated and becomes kinematic.
    return _dynamic && std::isfinite(_mass);
}

float PhysicsBody::effectiveMass() const {
    // A massless dynamic body would move infinitely fast: it weighs one unit instead.
    return _mass > 0.0f ? _mass : 1.0f;
}

float PhysicsBody::effectiveMoment() const {
    // An infinite moment keeps collisions and torque from turning the body.
    if (!_rotationEnabled) return PHYSICS_INFINITY;
    if (_moment > 0.0f) return _moment;
    // Derived from the effective mass, so a massless body gets a moment that fits its substitute
    // weight of 1.
    const float moment = momentForMass(effectiveMass());
    return moment > 0.0f ? moment : 1.0f;
}

void PhysicsBody::applyState() {
    // A body that just left a world busy stepping is still in its simulation until the step ends.
    PhysicsWorld* world = _world;
    // The space keeps its world as user data, which finds the world even after _world was cleared.
    // Chipmunk does not allow a type change while the space is stepping, so the world has to
    // handle it.
    if (cpSpace* space = cpBodyGetSpace(_cpBody); !world && space)
        world = static_cast<PhysicsWorld*>(cpSpaceGetUserData(space));
    if (world)
        world->reconcile(this);
    else
        applyStateNow();
}

void PhysicsBody::applyStateNow() {
    const cpBodyType type = isSimulated() ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_KINEMATIC;
    if (cpBodyGetType(_cpBody) != type) cpBodySetType(_cpBody, type);
    // Only after the type is set: Chipmunk rejects a mass or moment on a body that is not dynamic.
    if (type == CP_BODY_TYPE_DYNAMIC) {
        cpBodySetMass(_cpBody, effectiveMass());
        cpBodySetMoment(_cpBody, effectiveMoment());
    }
}

void PhysicsBody::setDynamic(bool dynamic) {
    if (_dynamic == dynamic) return;
    _dynamic = dynamic;
    if (!dynamic) {
        // A kinematic body keeps moving at its velocity, so without this it would drift on after
        // being switched off.
        cpBodySetVelocity(_cpBody, cpvzero);
        cpBodySetAngularVelocity(_cpBody, 0.0);
    }
    applyState();
}

void PhysicsBody::setMass(float mass) {
    if (!validAmount(mass)) {
        log("PhysicsBody::setMass: invalid mass %g", mass);
        return;
    }
    _mass = mass;
    _massSet = true;
    // A moment that was never set follows the mass; an explicit one stays.
    if (!_momentSet) _moment = momentForMass(mass);
    applyState();
}

void PhysicsBody::setMoment(float moment) {
    if (!validAmount(moment)) {
        log("PhysicsBody::setMoment: invalid moment %g", moment);
        return;
    }
    _moment = moment;
    _momentSet = true;
    applyState();
}

// ---- Motion settings -----------------------------------------------------------------------

void PhysicsBody::setLinearDamping(float damping) {
    // Invalid values are ignored and the old damping stays. The value is a decay rate per unit of
    // time, used in updateVelocity().
    if (std::isfinite(damping) && damping >= 0.0f) _linearDamping = damping;
}

void PhysicsBody::setAngularDamping(float damping) {
    if (std::isfinite(damping) && damping >= 0.0f) _angularDamping = damping;
}

void PhysicsBody::setRotationEnable(bool enable) {
    if (_rotationEnabled == enable) return;
    _rotationEnabled = enable;
    // The infinite moment alone would not stop a spin that is already there.
    if (!enable) cpBodySetAngularVelocity(_cpBody, 0.0);
    applyState();
}

void PhysicsBody::setVelocityLimit(float limit) {
    if (validAmount(limit)) _velocityLimit = limit;
}

void PhysicsBody::setAngularVelocityLimit(float limit) {
    if (validAmount(limit)) _angularVelocityLimit = limit;
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) {
        log("PhysicsBody::setVelocity: invalid velocity");
        return;
    }
    cpBodySetVelocity(_cpBody, cpv(velocity.x, velocity.y));
}

Vec2 PhysicsBody::getVelocity() const {
    const cpVect v = cpBodyGetVelocity(_cpBody);
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

void PhysicsBody::setAngularVelocity(float velocity) {
    if (!std::isfinite(velocity)) {
        log("PhysicsBody::setAngularVelocity: invalid velocity");
        return;
    }
    // Stays zero while rotation is disabled, whatever is asked for.
    cpBodySetAngularVelocity(_cpBody, _rotationEnabled ? velocity : 0.0f);
}

float PhysicsBody::getAngularVelocity() const {
    return static_cast<float>(cpBodyGetAngularVelocity(_cpBody));
}

void PhysicsBody::setRotationOffset(float degrees) {
    if (!std::isfinite(degrees)) return;
    _rotationOffset = degrees;
    // The node keeps its look; the body turns to match.
    syncFromNode();
}

// ---- Pose ----------------------------------------------------------------------------------

Vec2 PhysicsBody::getPosition() const {
    const cpVect p = cpBodyGetPosition(_cpBody);
    return Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

float PhysicsBody::getRotation() const {
    // Converts Chipmunk's counterclockwise radians to clockwise degrees, so an angle of pi/2 gives
    // -90. The rotation offset is still included.
    return static_cast<float>(-toDegrees(cpBodyGetAngle(_cpBody)));
}

Vec2 PhysicsBody::local2World(const Vec2& point) const {
    const cpVect p = cpBodyLocalToWorld(_cpBody, cpv(point.x, point.y));
    return Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

Vec2 PhysicsBody::world2Local(const Vec2& point) const {
    const cpVect p = cpBodyWorldToLocal(_cpBody, cpv(point.x, point.y));
    return Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
}

// Returns whether anything on the body changed. Differences within the tolerances are left alone,
// so values written by syncToNode() do not come back as moves.
bool PhysicsBody::syncFromNode() {
    if (!_node) return false;
    const Mat4 t = nodeToScene(_node);

    bool changed = false;
    // The lengths of the matrix columns, so the scales of all ancestors below the root are
    // included and a mirrored axis counts as positive.
    const Vec2 scale(std::hypot(t.m[0], t.m[1]), std::hypot(t.m[4], t.m[5]));
    if (std::fabs(scale.x - _scale.x) > SCALE_TOLERANCE * _scale.x ||
        std::fabs(scale.y - _scale.y) > SCALE_TOLERANCE * _scale.y) {
        _scale = scale;
        for (PhysicsShape* shape : _shapes)
            shape->setScale(scale);
        // Scaled shapes can change the derived mass and moment, which then have to reach Chipmunk.
        recomputeMass();
        applyState();
        changed = true;
    }

    // The body sits at the node's anchor point, not at its corner.
    const Vec2 position = t.transformPoint(_node->getAnchorPointInPoints());
    const double angle = angleOf(t) + toRadians(_rotationOffset);
    // A broken transform leaves the pose untouched, while a scale change made above is still
    // reported.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(angle)) return changed;
    const cpVect bodyPosition = cpBodyGetPosition(_cpBody);
    if (std::fabs(bodyPosition.x - position.x) > POSITION_TOLERANCE ||
        std::fabs(bodyPosition.y - position.y) > POSITION_TOLERANCE) {
        cpBodySetPosition(_cpBody, cpv(position.x, position.y));
        changed = true;
    }
    // The body's angle is not wrapped: keep it continuous.
    const double bodyAngle = cpBodyGetAngle(_cpBody);
    // The shortest turn, between -pi and pi. With the body at 6.20 and the node at 0.05, the turn
    // is about 0.133 and the body goes to 6.333 instead of spinning back almost a full circle.
    const double turn = std::remainder(angle - bodyAngle, 2.0 * M_PI);
    if (std::fabs(turn) > ANGLE_TOLERANCE) {
        cpBodySetAngle(_cpBody, bodyAngle + turn);
        changed = true;
    }
    return changed;
}

void PhysicsBody::syncToNode() {
    if (!_node) return;
    const cpVect v = cpBodyGetVelocity(_cpBody);
    // Nothing but the simulation or a velocity moves a body; otherwise the node leads.
    if (!isSimulated() && v.x == 0.0 && v.y == 0.0 && cpBodyGetAngularVelocity(_cpBody) == 0.0) return;

    const Mat4 toScene = parentToScene(_node);
    // The body lives in scene space, the node's position in its parent's space.
    Vec2 position = toScene.getInversed().transformPoint(getPosition());
    // Such a node is positioned by its corner, so the distance to the anchor point is taken off.
    if (_node->isIgnoreAnchorPointForPosition()) position -= _node->getAnchorPointInPoints();
    // Undoes the offset added in syncFromNode(): a node at 30 degrees with an offset of 10 has a
    // body angle of -20 degrees, and 20 + 10 gives 30 again.
    const double sceneRotation = -toDegrees(cpBodyGetAngle(_cpBody)) + _rotationOffset;
    // Takes out the parent's rotation: with the parent turned 15 degrees clockwise, angleOf()
    // gives -15, so 30 in the scene becomes 15 on the node.
    const double rotation = sceneRotation + toDegrees(angleOf(toScene));
    _node->setPosition(position);
    _node->setRotation(static_cast<float>(rotation));
}

void PhysicsCallbacks::updateVelocity(cpBody* cpbody, cpVect gravity, cpFloat damping, cpFloat dt) {
    auto* body = static_cast<PhysicsBody*>(cpBodyGetUserData(cpbody));
    // Chipmunk's own integration runs first; damping and limits then work on its result, so a step
    // cannot end above a limit.
    cpBodyUpdateVelocity(cpbody, body->_gravityEnabled ? gravity : cpvzero, damping, dt);
    cpVect v = cpBodyGetVelocity(cpbody);
    cpFloat w = cpBodyGetAngularVelocity(cpbody);
    // The exponential makes the decay independent of the step length: two half steps slow the body
    // as much as one whole step.
    if (body->_linearDamping > 0.0f) v = cpvmult(v, std::exp(-body->_linearDamping * dt));
    if (body->_angularDamping > 0.0f) w *= std::exp(-body->_angularDamping * dt);
    const cpFloat speed = cpvlength(v);
    // Shortens the vector but keeps its direction: (30, 40) has speed 50, and a limit of 25 gives
    // (15, 20). The speed is above a limit of at least 0 here, so the division is never by zero.
    if (speed > body->_velocityLimit) v = cpvmult(v, body->_velocityLimit / speed);
    // Spin is dropped while rotation is disabled; otherwise it is clamped with its direction kept.
    if (!body->_rotationEnabled)
        w = 0.0;
    else if (std::fabs(w) > body->_angularVelocityLimit)
        w = std::copysign(static_cast<cpFloat>(body->_angularVelocityLimit), w);
    cpBodySetVelocity(cpbody, v);
    cpBodySetAngularVelocity(cpbody, w);
}

} // namespace stage
