/*
 * Advances nodes by calling their update directly instead of waiting for frames, and does
 * stateless linear and anchor arithmetic.
 */
#include "Utils/ORVUtilities.h"

#include "stage/nodes/Node.h"

void ORVUtilities::updateParticle(stage::Node* node, int count, float dt) {
    if (!node) return;
    for (int i = 0; i < count; ++i)
        node->update(dt);
}

void ORVUtilities::updateParticles(const std::vector<stage::Node*>& nodes, int count, float dt) {
    for (int i = 0; i < count; ++i)
        for (stage::Node* node : nodes)
            if (node) node->update(dt);
}

// t is not clamped, so values outside 0 to 1 extrapolate.
float ORVUtilities::lerp(float a, float b, float t) {
    return (b - a) * t + a;
}

// For example, 5 from 0..10 to 100..200 gives 100 * 5 / 10 + 100 = 150. inMin and inMax must
// differ, because their difference is the divisor.
float ORVUtilities::mapValue(float value, float inMin, float inMax, float outMin, float outMax) {
    return (outMax - outMin) * (value - inMin) / (inMax - inMin) + outMin;
}

stage::Vec2 ORVUtilities::getRelativePositionToAnchorPoint(const stage::Node* node, const stage::Vec2& p) {
    if (!node) return p;
    const stage::Rect box = node->getBoundingBox();
    const stage::Vec2& anchor = node->getAnchorPoint();
    return stage::Vec2(p.x - box.size.width * anchor.x, p.y - box.size.height * anchor.y);
}
