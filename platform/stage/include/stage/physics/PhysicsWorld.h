#pragma once
// The physics world of a physics scene: steps its bodies in fixed time steps every frame at a
// settable speed and gravity, holds the joints, answers point queries and reports contacts.

#include "stage/base/Vec.h"

#include <climits>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct cpArbiter;
struct cpSpace;

namespace stage {

class DrawNode;
class PhysicsBody;
class PhysicsJoint;
class PhysicsShape;
class Renderer;
class Scene;
struct Mat4;

class PhysicsWorld {
public:
    // After every other per-frame update, so the frame draws the bodies where this step left them.
    static constexpr int UPDATE_PRIORITY = INT_MAX;
    static constexpr Vec2 DEFAULT_GRAVITY{0.0f, -98.0f};
    static constexpr float DEFAULT_TIME_STEP = 1.0f / 240.0f;
    // A long frame advances the world by at most this many steps; the rest of the time is dropped.
    static constexpr int MAX_STEPS_PER_FRAME = 64;

    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene* getScene() const { return _scene; }

    // Points per second squared, scene coordinates. Non-finite values are refused.
    void setGravity(const Vec2& gravity);
    const Vec2& getGravity() const { return _gravity; }
    // Simulated seconds per real second: 0 freezes the world, 1 is real time. Negative or
    // non-finite values are refused.
    void setSpeed(float speed);
    float getSpeed() const { return _speed; }
    // The fixed step the world advances by; frames run as many steps as their time holds.
    void setFixedTimeStep(float seconds);
    float getFixedTimeStep() const { return static_cast<float>(_timeStep); }

    // Bodies of nodes running in the scene, in the order they joined.
    const std::vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
    PhysicsBody* getBody(int tag) const;

    // Both bodies must be in this world; a joint is in one world at most. The world retains it.
    bool addJoint(PhysicsJoint* joint);
    void removeJoint(PhysicsJoint* joint);
    void removeAllJoints();
    const std::vector<PhysicsJoint*>& getAllJoints() const { return _joints; }

    // Every shape containing the point (scene coordinates), each once.
    std::vector<PhysicsShape*> getShapes(const Vec2& point);
    // One shape containing the point, or null.
    PhysicsShape* getShape(const Vec2& point);

    // One frame: the scheduler calls it with the frame time.
    void update(float dt);

    // Outlines of the shapes (dynamic bodies red, the others green) and the joints (blue), drawn
    // over the scene every frame, for tests and the window. Off by default.
    static constexpr int DEBUGDRAW_NONE = 0;
    static constexpr int DEBUGDRAW_SHAPE = 1 << 0;
    static constexpr int DEBUGDRAW_JOINT = 1 << 1;
    static constexpr int DEBUGDRAW_ALL = DEBUGDRAW_SHAPE | DEBUGDRAW_JOINT;
    void setDebugDrawMask(int mask) { _debugDrawMask = mask; }
    int getDebugDrawMask() const { return _debugDrawMask; }

private:
    friend class Node;
    friend class Scene;
    friend class PhysicsBody;
    friend class PhysicsJoint;
    friend struct PhysicsCallbacks;

    explicit PhysicsWorld(Scene* scene);

    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    // Brings the simulation in line with the body's or joint's state: at once, or after the
    // current step when the simulation is busy.
    void reconcile(PhysicsBody* body);
    void reconcile(PhysicsJoint* joint);
    void reconcileNow(PhysicsBody* body);
    void reconcileNow(PhysicsJoint* joint);
    bool isLocked() const;
    void syncBodiesFromNodes();
    void syncNodesFromBodies();

    // The scene's visit queues the debug drawing after its own content.
    void drawDebug(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void drawDebugShapes();
    void drawDebugJoints();

    bool contactBegan(cpArbiter* arbiter);
    void contactSeparated(cpArbiter* arbiter);

    Scene* _scene;
    cpSpace* _space = nullptr;
    Vec2 _gravity = DEFAULT_GRAVITY;
    float _speed = 1.0f;
    double _timeStep = DEFAULT_TIME_STEP;
    double _pendingTime = 0.0;
    bool _tearingDown = false;
    int _debugDrawMask = DEBUGDRAW_NONE;
    DrawNode* _debugDraw = nullptr;
    std::vector<PhysicsBody*> _bodies;
    std::vector<PhysicsJoint*> _joints;

    // Shape pairs touching through one or more contact points, reported once per pair.
    struct Touching {
        int arbiters = 0;
        bool proceed = true;
    };
    std::map<std::pair<const PhysicsShape*, const PhysicsShape*>, Touching> _touching;
};

} // namespace stage
