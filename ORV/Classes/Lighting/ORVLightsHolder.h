#pragma once
// The shader state of one lit sprite: the program of "multipointlight_N.frag" for its N lights
// and the per-light arrays it sends, refreshed from the lights before every draw.

#include "Lighting/ORVEffect.h"
#include "stage/base/Color.h"
#include "stage/base/Vec.h"

#include <vector>

namespace stage {
class Sprite;
class Texture2D;
} // namespace stage
class ORVMultiLightEffect;

class ORVLightsHolder : public ORVEffect {
public:
    // The most lights one sprite takes: the arrays hold this many.
    static constexpr int MAX_LIGHTS = 100;

    // Null when the shader for that many lights cannot be had.
    static ORVLightsHolder* create(const std::vector<ORVMultiLightEffect*>& lights, stage::Sprite* sprite);
    ORVLightsHolder();
    bool init(std::vector<ORVMultiLightEffect*> lights, stage::Sprite* sprite);
    ~ORVLightsHolder() override;

    // The per-draw refresh: light positions in the sprite's space, brightness, the sheet values
    // of its current frame and the normal map.
    void prepareForRender(stage::Sprite* sprite, stage::Texture2D* normalmap);

    // Send the stored colours again; the others re-read their value from every light first.
    void setLightColor();
    void setAmbientLightColor(const stage::Color3B& color);
    void setBrightness();
    void setLightCutoffRadius();
    void setLightHalfRadius();

    int getLightsCount() const { return _lightsCount; }
    const stage::Color3B& getAmbientColor() const { return _ambientColor; }

protected:
    stage::Sprite* _litNode = nullptr;
    stage::Color3B _ambientColor = stage::Color3B::BLACK;
    std::vector<ORVMultiLightEffect*> _lights;
    int _lightsCount = 0;
    std::vector<float> _brightness;
    std::vector<stage::Vec3> _lightColors;
    std::vector<stage::Vec3> _lightPositions;
    std::vector<float> _cutoffRadius;
    std::vector<float> _halfRadius;

private:
    void readPositionsAndBrightness(stage::Sprite* sprite);
    // Re-reads one value from every light into its array and sends the array.
    void sendFromLights(const char* uniform, std::vector<float>& values,
                        float (ORVMultiLightEffect::*getter)() const);
};
