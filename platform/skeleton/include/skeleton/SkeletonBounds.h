#pragma once
// The bounding-box attachments of a posed skeleton as world polygons, for hit tests.

#include <vector>

#include "stage/base/Geometry.h"

namespace skeleton {

class BoundingBoxAttachment;
class Skeleton;

class SkeletonBounds {
public:
    // Collects the polygons of the slots that show a bounding box, in slot order; with updateAabb
    // also their common axis-aligned box.
    void update(const Skeleton& skeleton, bool updateAabb);

    // The first bounding box (in slot order) whose polygon contains the point (skeleton space).
    BoundingBoxAttachment* containsPoint(float x, float y) const;
    bool aabbContainsPoint(float x, float y) const;
    const stage::Rect& getAabb() const { return _aabb; }

    int getPolygonCount() const { return static_cast<int>(_boxes.size()); }
    BoundingBoxAttachment* getBoundingBox(int i) const { return _boxes[i]; }
    const std::vector<float>& getPolygon(int i) const { return _polygons[i]; }

    static bool polygonContainsPoint(const std::vector<float>& polygon, float x, float y);

private:
    std::vector<BoundingBoxAttachment*> _boxes;
    std::vector<std::vector<float>> _polygons;
    stage::Rect _aabb;
};

} // namespace skeleton
