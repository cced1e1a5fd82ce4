/*
 * Connects a sprite, its lights and a normal map to one shared lighting state. Lights are added
 * first, then initLampWithMultipleLights builds the holder from them and gives its state to the
 * lit sprite. From then on each draw has the holder refresh that state before the quad runs. A
 * wrapped sprite draws itself, and this node serves only as the hook that does the refresh.
 */
#include "Lighting/ORVEffectSprite.h"

#include "Lighting/ORVLightsHolder.h"
#include "Lighting/ORVMultiLightEffect.h"
#include "Utils/mstd.h"
#include "stage/base/Log.h"
#include "stage/render/ProgramState.h"
#include "stage/render/Renderer.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

#include <algorithm>

ORVEffectSprite* ORVEffectSprite::createWithSpriteObject(stage::Sprite* sprite) {
    return stage::createRefWith<ORVEffectSprite>(
        [sprite](ORVEffectSprite& effect) { return effect.initWithSpriteObject(sprite); });
}

ORVEffectSprite* ORVEffectSprite::create(const std::string& filename) {
    return stage::createRefWith<ORVEffectSprite>(
        [&filename](ORVEffectSprite& effect) { return effect.initWithFile(filename); });
}

ORVEffectSprite* ORVEffectSprite::createWithSpriteFrame(stage::SpriteFrame* frame) {
    return stage::createRefWith<ORVEffectSprite>(
        [frame](ORVEffectSprite& effect) { return frame && effect.initWithSpriteFrame(frame); });
}

bool ORVEffectSprite::initWithSpriteObject(stage::Sprite* sprite) {
    // Not a picture of its own: it sits at the wrapped sprite's origin, in its space.
    if (!sprite || !Node::init()) return false;
    // The pointer is not retained: this node is the sprite's child, and retaining its parent would
    // make the two keep each other alive.
    _spriteObject = sprite;
    sprite->addChild(this, 0);
    return true;
}

ORVEffectSprite::~ORVEffectSprite() {
    if (_lightsHolder) _lightsHolder->release();
    if (_normalmap) _normalmap->release();
    for (ORVMultiLightEffect* light : _lights)
        light->release();
}

void ORVEffectSprite::addMultiLightEffect(ORVMultiLightEffect* light) {
    if (!light) return;
    // One retain goes with each list entry, so a light added twice is also released twice in the
    // destructor.
    light->retain();
    _lights.push_back(light);
    if (!light->getParent()) getLitSprite()->addChild(light);
}

void ORVEffectSprite::initLampWithMultipleLights(const stage::Color3B& ambient,
                                                 const std::string& normalMapFile) {
    // Without lights nothing is built and the call leaves no trace, so it can be made again once a
    // light has been added.
    if (_lightsHolder || _lights.empty()) return;
    ORVLightsHolder* holder = ORVLightsHolder::create(_lights, this);
    if (!holder) {
        stage::log(
            "ORVEffectSprite: no usable shader \"multipointlight_%s.frag\"; the sprite stays unlit",
            mstd::to_string(std::min(_lights.size(), std::size_t(ORVLightsHolder::MAX_LIGHTS))).c_str());
        return;
    }
    stage::Texture2D* normalmap = stage::TextureCache::getInstance()->addImage(normalMapFile);
    if (!normalmap) {
        stage::log("ORVEffectSprite: no normal map \"%s\"; the sprite stays unlit", normalMapFile.c_str());
        return;
    }
    // Both fields are set only when shader and normal map are there. After either failure they
    // stay null, the lit sprite keeps its state, and a later call can try again.
    _lightsHolder = holder;
    _lightsHolder->retain();
    _lightsHolder->setAmbientLightColor(ambient);
    _normalmap = normalmap;
    _normalmap->retain();
    getLitSprite()->setProgramState(_lightsHolder->getGLProgramState());
}

void ORVEffectSprite::initLampWithMultipleLights(const std::string& normalMapFile) {
    initLampWithMultipleLights(stage::Color3B::BLACK, normalMapFile);
}

void ORVEffectSprite::initLampWithMultipleLights() {
    initLampWithMultipleLights(stage::Color3B::BLACK, "default_NRM.png");
}

void ORVEffectSprite::setAmbientColor(const stage::Color3B& ambient) {
    if (_lightsHolder) _lightsHolder->setAmbientLightColor(ambient);
}

void ORVEffectSprite::draw(stage::Renderer* renderer, const stage::Mat4& transform, uint32_t flags) {
    if (_lightsHolder && !_lights.empty()) _lightsHolder->prepareForRender(getLitSprite(), _normalmap);
    // A wrapped sprite queued its quad just before this child was walked, and the values set
    // above are read when that quad executes.
    if (_spriteObject) return;
    // The flush runs the queued quad at once, while the state still holds the values written for
    // this draw.
    Sprite::draw(renderer, transform, flags);
    if (renderer && renderer->isActive()) renderer->flush();
}
