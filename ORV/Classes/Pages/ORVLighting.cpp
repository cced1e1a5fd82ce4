/*
 * Turns a row of settings into one light shared by several sprites. apply() wraps the sprites it
 * finds, creates and configures the light, then hands it to each wrapper; centredLamp() only fills
 * in a row and creates no light.
 */
#include "Pages/ORVLighting.h"

#include "Lighting/ORVEffectSprite.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Pages/ORVNodeLookup.h"
#include "stage/core/Director.h"
#include "stage/nodes/Scene.h"
#include "stage/nodes/Sprite.h"

ORVLighting ORVLighting::centredLamp(std::vector<std::string> sprites, float depth, Flicker flicker) {
    const stage::Size visible = stage::Director::getInstance()->getVisibleSize();
    ORVLighting lamp;
    lamp.sprites = std::move(sprites);
    lamp.color = stage::Color3B(255, 222, 144);
    lamp.cutoffRadius = 1400;
    lamp.halfRadius = 0.8f;
    lamp.depth = depth;
    // Half the visible size, so 1024 by 768 gives (512, 384).
    lamp.position = stage::Vec2(visible.width / 2, visible.height / 2);
    lamp.ambient = stage::Color3B(170, 170, 170);
    lamp.flicker = flicker;
    return lamp;
}

ORVMultiLightEffect* ORVLighting::apply(stage::Node* from, stage::Node* page, ORVNodeLookup& lookup) const {
    std::vector<ORVEffectSprite*> lit;
    for (const std::string& path : sprites)
        if (ORVEffectSprite* effect =
                ORVEffectSprite::createWithSpriteObject(lookup.find<stage::Sprite>(from, path)))
            lit.push_back(effect);
    // Checked before the light is created, so a row with no usable sprite leaves nothing behind in
    // the scene.
    if (lit.empty()) return nullptr;
    // The row's position is in scene space, hence the scene as the light's parent space; a page
    // outside a scene stands in for it.
    stage::Node* space = page->getScene() ? static_cast<stage::Node*>(page->getScene()) : page;
    ORVMultiLightEffect* light = ORVMultiLightEffect::create(space);
    if (!light) return nullptr;
    light->setLightColor(color);
    light->setLightCutoffRadius(cutoffRadius);
    light->setLightHalfRadius(halfRadius);
    if (brightness) light->setBrightness(*brightness);
    light->setDepth(depth);
    light->setLightPos(position);
    // Each sprite receives the light before its lamp is initialised, and by then the light's
    // values are set.
    for (ORVEffectSprite* effect : lit) {
        effect->addMultiLightEffect(light);
        effect->initLampWithMultipleLights(ambient, normalMap);
    }
    if (flicker) {
        light->setupCrackling(flicker->minPeriod, flicker->maxPeriod, flicker->minBrightness,
                              flicker->maxBrightness);
        light->setCrackling(true);
    }
    return light;
}
