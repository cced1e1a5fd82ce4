#pragma once
// Grey-scale filter on one node through "example_GreyScale.fsh".

namespace stage {
class Node;
}

class ORVBlackAndWhite {
public:
    // Installs the filter with "value" 0.5; false (the node keeps its drawing) when the shader
    // cannot be had.
    static bool init(stage::Node* node);
};
