#pragma once
// The simulation's calls back into the physics layer (internal to the engine).

#include <chipmunk/chipmunk.h>

namespace stage {

struct PhysicsCallbacks {
    // Gravity (when enabled for the body), its damping and its speed limits.
    static void updateVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt);
    static cpBool contactBegin(cpArbiter* arbiter, cpSpace* space, cpDataPointer world);
    static void contactSeparate(cpArbiter* arbiter, cpSpace* space, cpDataPointer world);
    // Deferred until the simulation is free again; `data` holds one reference to release.
    static void reconcileBody(cpSpace* space, void* key, void* data);
    static void reconcileJoint(cpSpace* space, void* key, void* data);
    static void collectShape(cpShape* shape, cpVect point, cpFloat distance, cpVect gradient, void* data);
};

} // namespace stage
