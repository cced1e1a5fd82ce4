#pragma once
// A single normal-mapped point light drawn by "pointlight.frag" on one node, sprite or skeleton.
// The setters act only on a node that carries the point-light state that init installed.

#include "stage/base/Color.h"
#include "stage/base/Vec.h"

#include <string>

namespace stage {
class Node;
} // namespace stage

class ORVLight {
public:
    // initWithNormalMap with "default_NRM.png".
    static bool init(stage::Node* node);
    // Installs the shader with the light above the node's centre; false (the node keeps its
    // drawing) when the shader or the normal map cannot be had.
    static bool initWithNormalMap(stage::Node* node, const std::string& normalMapFile);

    // p in the node's own content coordinates.
    static void setLightPos(stage::Node* node, const stage::Vec2& p, float depth);
    static void setLightColor(stage::Node* node, const stage::Color3B& color);
    static void setAmbientLightColor(stage::Node* node, const stage::Color3B& color);
    static void setBrightness(stage::Node* node, float brightness);
    // At least 1.
    static void setLightCutoffRadius(stage::Node* node, float radius);
    // Kept within 0.01 to 0.99.
    static void setLightHalfRadius(stage::Node* node, float halfRadius);

    // Whether the node draws with a point-light state.
    static bool hasPointLight(const stage::Node* node);
};
