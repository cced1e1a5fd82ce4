#pragma once
// One fixture of a shape definition: a circle or a set of polygons, with its material and the
// shape settings every shape built from it takes.

#include "Physics/Polygon.h"
#include "stage/base/Ref.h"
#include "stage/base/Vec.h"

#include <vector>

class FixtureData : public stage::Ref {
public:
    enum { POLYGON = 0, CIRCLE = 1 };

    ~FixtureData() override = default;

    int fixtureType = POLYGON;
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
    int tag = 0;
    int group = 0;
    int categoryMask = 0;
    int collisionMask = 0;
    int contactTestMask = 0;
    // Circle centre in points; (0, 0) for polygons.
    stage::Vec2 center;
    float radius = 0.0f;
    std::vector<stage::RefPtr<Polygon>> polygons;
};
