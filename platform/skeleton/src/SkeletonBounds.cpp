/*
 * Collects the bounding box attachments a skeleton shows and tests points against them. update has
 * to run first and again after each pose change, since it copies world positions. _boxes and
 * _polygons run in parallel: the polygon at an index belongs to the box at that index.
 */
#include "skeleton/SkeletonBounds.h"

#include <algorithm>
#include <cfloat>

#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/Skeleton.h"

namespace skeleton {

void SkeletonBounds::update(const Skeleton& skeleton, bool updateAabb) {
    _boxes.clear();
    size_t used = 0;
    for (const Slot& slot : skeleton.getSlots()) {
        Attachment* attachment = slot.getAttachment();
        if (!attachment || attachment->getType() != AttachmentType::BoundingBox) continue;
        auto* box = static_cast<BoundingBoxAttachment*>(attachment);
        if (used == _polygons.size()) _polygons.emplace_back();
        // Reuses the vector from the previous update, which saves allocations from frame to frame.
        std::vector<float>& polygon = _polygons[used++];
        polygon.resize(box->vertexCount * 2);
        box->computeWorldVertices(slot, skeleton.getBones(), polygon.data());
        _boxes.push_back(box);
    }
    _polygons.resize(used);
    _aabb = stage::Rect();
    if (!updateAabb || used == 0) return;
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const auto& polygon : _polygons)
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            minX = std::min(minX, polygon[i]);
            maxX = std::max(maxX, polygon[i]);
            minY = std::min(minY, polygon[i + 1]);
            maxY = std::max(maxY, polygon[i + 1]);
        }
    if (minX <= maxX) _aabb = stage::Rect(minX, minY, maxX - minX, maxY - minY);
}

bool SkeletonBounds::aabbContainsPoint(float x, float y) const {
    // Answers false if the last update was told not to compute the rectangle, unless the point
    // lies in an empty rectangle at the origin.
    return !_boxes.empty() && _aabb.containsPoint({x, y});
}

bool SkeletonBounds::polygonContainsPoint(const std::vector<float>& polygon, float x, float y) {
    // Even-odd rule: count the edges a ray to the right crosses.
    size_t n = polygon.size() / 2;
    bool inside = false;
    // j trails i by one and starts at the last vertex, which closes the polygon.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = polygon[i * 2], yi = polygon[i * 2 + 1];
        float xj = polygon[j * 2], yj = polygon[j * 2 + 1];
        // The first test also guarantees yj differs from yi, so the division is defined. For a
        // square from 0 to 2 and the point (1, 1), only the right edge counts, as 1 < 2 but not 1
        // < 0.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return n >= 3 && inside;
}

BoundingBoxAttachment* SkeletonBounds::containsPoint(float x, float y) const {
    for (size_t i = 0; i < _boxes.size(); ++i)
        if (polygonContainsPoint(_polygons[i], x, y)) return _boxes[i];
    return nullptr;
}

} // namespace skeleton
