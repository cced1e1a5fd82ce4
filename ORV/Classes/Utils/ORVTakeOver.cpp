/*
 * Prepares a subtree for its new container with two recursive walks, one removing skeletons and
 * one restarting updates.
 */
#include "Utils/ORVTakeOver.h"

#include "skeleton/SkeletonAnimation.h"
#include "stage/nodes/Node.h"

#include <vector>

namespace ORVTakeOver {

void removeSkeletonsBelow(stage::Node* node) {
    if (!node) return;
    // The copy keeps the loop valid while removals shrink the node's own list of children.
    const std::vector<stage::Node*> children = node->getChildren();
    for (stage::Node* child : children) {
        if (skeleton::SkeletonAnimation::isSkeletonAnimation(child))
            child->removeFromParentAndCleanup(true);
        else
            removeSkeletonsBelow(child);
    }
}

void scheduleUpdatesOfSubtree(stage::Node* node) {
    if (!node) return;
    const std::vector<stage::Node*> children = node->getChildren();
    for (stage::Node* child : children)
        scheduleUpdatesOfSubtree(child);
    node->scheduleUpdate();
}

} // namespace ORVTakeOver
