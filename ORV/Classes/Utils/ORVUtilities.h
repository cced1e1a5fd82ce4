#pragma once
// Small shared helpers of the views: pre-warming particle systems and a little arithmetic.

#include "stage/base/Vec.h"

#include <vector>

namespace stage {
class Node;
}

class ORVUtilities {
public:
    // Runs the node's update `count` times with `dt`, so a particle system looks as if it had run
    // for count x dt seconds. Nothing for a null node or a count of 0 or less.
    static void updateParticle(stage::Node* node, int count, float dt);
    // `count` passes; each updates every node of the list once, in list order.
    static void updateParticles(const std::vector<stage::Node*>& nodes, int count, float dt);

    // (b - a) x t + a.
    static float lerp(float a, float b, float t);
    // `value` taken from [inMin, inMax] to [outMin, outMax], linearly.
    static float mapValue(float value, float inMin, float inMax, float outMin, float outMax);
    // p minus the node's anchor point in bounding-box units.
    static stage::Vec2 getRelativePositionToAnchorPoint(const stage::Node* node, const stage::Vec2& p);
};
