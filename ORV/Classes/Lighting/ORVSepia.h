#pragma once
// Sepia filter on one node through "example_Sepia.fsh".

namespace stage {
class Node;
}

class ORVSepia {
public:
    // False (the node keeps its drawing) when the shader cannot be had.
    static bool init(stage::Node* node);
};
