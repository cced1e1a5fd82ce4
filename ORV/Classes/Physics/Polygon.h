#pragma once
// One convex outline of a polygon fixture in a shape definition, in points.

#include "stage/base/Ref.h"
#include "stage/base/Vec.h"

#include <vector>

class Polygon : public stage::Ref {
public:
    ~Polygon() override = default;

    std::vector<stage::Vec2> vertices;
    int numVertices = 0;
};
