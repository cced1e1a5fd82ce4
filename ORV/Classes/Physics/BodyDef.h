#pragma once
// A named body of a shape file: its fixtures and the settings a body built from it takes.

#include "Physics/FixtureData.h"
#include "stage/base/Ref.h"
#include "stage/base/Vec.h"

#include <vector>

class BodyDef : public stage::Ref {
public:
    ~BodyDef() override = default;

    // The anchor point a sprite wearing the body takes (normalised, as the file gives it).
    stage::Vec2 anchorPoint;
    std::vector<stage::RefPtr<FixtureData>> fixtures;
    bool isDynamic = false;
    bool affectedByGravity = false;
    bool allowsRotation = false;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float velocityLimit = 0.0f;
    float angularVelocityLimit = 0.0f;
};
