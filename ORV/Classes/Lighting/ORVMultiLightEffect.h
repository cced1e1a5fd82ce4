#pragma once
// One point light of the normal-mapped lighting: position, height, colour, reach and brightness
// that the lit sprites read before every draw, an optional flame flicker, and a debug bulb that
// shows where the light stands and follows a finger.

#include "Lighting/ORVCracklingLight.h"
#include "stage/base/Color.h"
#include "stage/base/Vec.h"
#include "stage/nodes/Node.h"

#include <memory>

namespace stage {
class Label;
class Sprite;
} // namespace stage
class ORVTouch;

class ORVMultiLightEffect : public stage::Node {
public:
    // `space` is the node whose coordinates setLightPos takes (pages pass their scene); not retained.
    static ORVMultiLightEffect* create(stage::Node* space);
    ORVMultiLightEffect() = default;
    bool init() override;
    void update(float dt) override;
    ~ORVMultiLightEffect() override;

    // p in the space node's coordinates; stored in world coordinates.
    void setLightPos(const stage::Vec2& p);
    const stage::Vec2& getLightPos() const { return _lightPos; }
    // (world x, world y, depth).
    stage::Vec3 getLightPosVec3() const { return stage::Vec3(_lightPos.x, _lightPos.y, _depth); }

    void setDepth(float depth) { _depth = depth; }
    float getDepth() const { return _depth; }
    void setLightColor(const stage::Color3B& color) { lightColor = color; }
    const stage::Color3B& getLightColor() const { return lightColor; }
    // At least 1.
    void setLightCutoffRadius(float radius);
    float getLightCutoffRadius() const { return _cutoffRadius; }
    // Kept within 0.01 to 0.99.
    void setLightHalfRadius(float halfRadius);
    float getLightHalfRadius() const { return _halfRadius; }
    // Replaced every frame while the flicker is on.
    void setBrightness(float brightness) { _brightness = brightness; }
    float getBrightness() const { return _brightness; }

    void setupCrackling(float minPeriod, float maxPeriod, float minBrightness, float maxBrightness);
    void setCrackling(bool on) { _crackling = on; }
    bool isCrackling() const { return _crackling; }
    ORVCracklingLight* getCracklingLight() const { return _cracklingLight.get(); }

    // Shows the bulb and lets a finger that starts on it drag the light.
    void setDebugMode(bool on);

    // Null when "Images/lightbulb.png" is missing.
    stage::Sprite* getBulb() const { return _bulb; }
    stage::Label* getCoordinateLabel() const { return _label; }

    // Public: pages assign its components directly.
    stage::Color3B lightColor = stage::Color3B::WHITE;

protected:
    stage::Node* _space = nullptr;
    stage::Vec2 _lightPos;
    float _depth = 100.0f;
    float _cutoffRadius = 500.0f;
    float _halfRadius = 0.5f;
    float _brightness = 1.0f;
    ORVTouch* _bulbTouch = nullptr;
    stage::Sprite* _bulb = nullptr;
    stage::Label* _label = nullptr;
    bool _crackling = false;
    // The flicker only steps once it has bounds.
    bool _cracklingSetUp = false;
    std::unique_ptr<ORVCracklingLight> _cracklingLight;
};
