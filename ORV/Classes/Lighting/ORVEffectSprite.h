#pragma once
// Lights a sprite with point lights over a normal map: wraps a sprite of the scene (or is itself
// the drawn sprite), collects its lights and, once the lamp is set up, draws it with the
// multi-light shader, refreshing the lights' positions and brightness before every draw.

#include "stage/base/Color.h"
#include "stage/nodes/Sprite.h"

#include <string>
#include <vector>

namespace stage {
class SpriteFrame;
class Texture2D;
} // namespace stage
class ORVLightsHolder;
class ORVMultiLightEffect;

class ORVEffectSprite : public stage::Sprite {
public:
    // Lights `sprite`: the effect sprite becomes its child and draws nothing itself. Null for a
    // null sprite.
    static ORVEffectSprite* createWithSpriteObject(stage::Sprite* sprite);
    // An effect sprite that is itself the lit picture.
    static ORVEffectSprite* create(const std::string& filename);
    static ORVEffectSprite* createWithSpriteFrame(stage::SpriteFrame* frame);
    bool initWithSpriteObject(stage::Sprite* sprite);
    ORVEffectSprite() = default;
    ~ORVEffectSprite() override;

    // Adds the light to the list (retained while this effect sprite lives) and, unless it
    // already has a parent, under the lit sprite, where it runs its per-frame update.
    void addMultiLightEffect(ORVMultiLightEffect* light);
    // Builds the lighting once, from the lights added so far; later calls change nothing. When the
    // shader or the normal map cannot be had the sprite keeps its usual drawing (logged).
    void initLampWithMultipleLights(const stage::Color3B& ambient, const std::string& normalMapFile);
    void initLampWithMultipleLights(const std::string& normalMapFile);
    void initLampWithMultipleLights();
    // Nothing before the lighting is built.
    void setAmbientColor(const stage::Color3B& ambient);

    void draw(stage::Renderer* renderer, const stage::Mat4& transform, uint32_t flags) override;

    const std::vector<ORVMultiLightEffect*>& getLights() const { return _lights; }
    ORVLightsHolder* getLightsHolder() const { return _lightsHolder; }
    stage::Texture2D* getNormalMap() const { return _normalmap; }
    // The lit sprite: the wrapped one, or this.
    stage::Sprite* getLitSprite() { return _spriteObject ? _spriteObject : this; }

protected:
    std::vector<ORVMultiLightEffect*> _lights;
    ORVLightsHolder* _lightsHolder = nullptr;
    stage::Texture2D* _normalmap = nullptr;
    stage::Sprite* _spriteObject = nullptr;
};
