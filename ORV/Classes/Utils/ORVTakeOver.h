#pragma once
// What the containers that take over a running node's children do to the nodes they move: the
// skeletons below go first (a view that makes its skeleton on entering ends with exactly one),
// and the per-frame updates that the removal's clean-up cancelled are scheduled again.

namespace stage {
class Node;
}

namespace ORVTakeOver {

// Removes, with clean-up, every skeleton node below `node` (not `node` itself); each list of
// children is walked as a snapshot and the walk does not descend into skeletons.
void removeSkeletonsBelow(stage::Node* node);
// Schedules the update of every node below `node`, depth first in child order, then of `node`.
void scheduleUpdatesOfSubtree(stage::Node* node);

} // namespace ORVTakeOver
