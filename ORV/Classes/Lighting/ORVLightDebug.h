#pragma once
// An on-screen tuning panel for the point light of its parent node: buttons that raise and lower
// the light's cutoff radius, half radius, depth and intensity, and an "info" button whose title
// shows the values. Built from a scene file by ORVLightDebugReader.

#include "stage/base/Vec.h"
#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

#include <string>

namespace stage {
class Button;
}

class ORVLightDebug : public stage::Node {
public:
    static ORVLightDebug* create();
    ORVLightDebug() = default;
    bool init() override;
    // Finds the target (the parent) and the buttons and installs their handlers.
    void onEnter() override;

    void initWithValues(const stage::Vec2& position, float cutoff, float half, float depth, float intensity,
                        float opacity);
    // Reaches the shader at the next updateInfo.
    void updateLightPosition(const stage::Vec2& position) { _lightPosition = position; }
    void updateInfo();
    void setParameters();

    // The panel's own values, unclamped.
    float getCutoffRadius() const { return _cutoffRadius; }
    float getHalfRadius() const { return _halfRadius; }
    float getDepth() const { return _depth; }
    float getIntensity() const { return _intensity; }

private:
    stage::Button* button(const std::string& name) const;
    void onPress(const std::string& name, void (ORVLightDebug::*action)());
    void halfPlus();
    void halfMinus();
    void cutPlus();
    void cutMinus();
    void depthPlus();
    void depthMinus();
    void intPlus();
    void intMinus();
    void setTitleColor(const std::string& name, bool red);

    float _cutoffRadius = 0.0f;
    float _halfRadius = 0.0f;
    float _depth = 0.0f;
    float _intensity = 0.0f;
    stage::Vec2 _lightPosition;
    stage::Button* _info = nullptr;
    stage::Node* _target = nullptr;
};

using ORVLightDebugReader = stage::ClassReader<ORVLightDebug>;
