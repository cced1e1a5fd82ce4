#pragma once
// Blur filter on one node through "example_Blur.fsh".

namespace stage {
class Node;
}

class ORVBlur {
public:
    // Installs the filter: resolution from the node's size, radius 10, 4 samples a side. False
    // (the node keeps its drawing) when the shader cannot be had.
    static bool init(stage::Node* node);
    static bool initWithRadiusAndSampleStep(stage::Node* node, float radius, float step);
    static void setBlurRadius(stage::Node* node, float radius);
    static void setBlurSampleStep(stage::Node* node, float step);
};
