#pragma once
// What a physics shape is made of: density (mass per square point), restitution and friction.

#include <limits>

namespace stage {

// Infinite mass, moment or density: the body does not yield to any force.
inline constexpr float PHYSICS_INFINITY = std::numeric_limits<float>::infinity();

struct PhysicsMaterial {
    float density = 1.0f;
    // 0: no bounce, 1: a perfectly elastic bounce.
    float restitution = 0.0f;
    float friction = 0.5f;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float density_, float restitution_, float friction_)
        : density(density_), restitution(restitution_), friction(friction_) {}
};

} // namespace stage
