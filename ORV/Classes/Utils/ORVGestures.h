#pragma once
// Attaches touch helpers to nodes.

namespace stage {
class Node;
}
class ORVTouch;

class ORVGestures {
public:
    // A helper watching `node`, added to it as a child (owned by it); null when it cannot be made.
    static ORVTouch* createTouch(stage::Node* node);
};
