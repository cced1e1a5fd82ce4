/*
 * Feeds the uniforms of a shader written for a fixed number of point lights. Setup picks the
 * program by light count, copies colours and radii out of the lights and sends them once. Before a
 * draw, prepareForRender sends what moves or flickers: positions, brightness and the sprite's
 * place in its sheet. Radii go out again only through their own setters, so a radius changed on a
 * light stays unseen until then. The lights are held as plain pointers without a retain, so they
 * must outlive the draws that read them.
 */
#include "Lighting/ORVLightsHolder.h"

#include "Lighting/ORVMultiLightEffect.h"
#include "Lighting/ORVSpriteSheetUniforms.h"
#include "Utils/mstd.h"
#include "stage/base/Log.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/ProgramState.h"
#include "stage/render/SpriteFrame.h"

// Every array has MAX_LIGHTS slots from the start, so an index below _lightsCount is in range and
// data() can be sent without resizing.
ORVLightsHolder::ORVLightsHolder()
    : _brightness(MAX_LIGHTS, 0.0f), _lightColors(MAX_LIGHTS), _lightPositions(MAX_LIGHTS),
      _cutoffRadius(MAX_LIGHTS, 0.0f), _halfRadius(MAX_LIGHTS, 0.0f) {}

ORVLightsHolder::~ORVLightsHolder() = default;

ORVLightsHolder* ORVLightsHolder::create(const std::vector<ORVMultiLightEffect*>& lights,
                                         stage::Sprite* sprite) {
    return stage::createRefWith<ORVLightsHolder>(
        [&](ORVLightsHolder& holder) { return holder.init(lights, sprite); });
}

bool ORVLightsHolder::init(std::vector<ORVMultiLightEffect*> lights, stage::Sprite* sprite) {
    // The vector came in by value, so shortening it leaves the caller's list alone: of 120 lights
    // the first 100 stay. This must come before the count is taken, as the count picks the shader
    // file and bounds the loops.
    if (lights.size() > static_cast<std::size_t>(MAX_LIGHTS)) {
        stage::log("ORVLightsHolder: %zu lights on one sprite; the first %d are used", lights.size(),
                   MAX_LIGHTS);
        lights.resize(MAX_LIGHTS);
    }
    const int count = static_cast<int>(lights.size());
    // No lights, no shader: the sprite keeps its own drawing.
    if (count == 0 || !sprite) return false;
    // The count is part of the file name: three lights load "multipointlight_3.frag". Nothing is
    // stored in the holder's light fields before this succeeds.
    if (!initGLProgramState("multipointlight_" + mstd::to_string(count) + ".frag")) return false;

    _lights = std::move(lights);
    _litNode = sprite;
    _lightsCount = count;
    for (int i = 0; i < count; ++i) {
        const ORVMultiLightEffect* light = _lights[static_cast<std::size_t>(i)];
        // A null entry keeps its slot and still counts towards the shader's number of lights; its
        // brightness and radii stay at the constructor's 0.
        if (!light) continue;
        const stage::Color3B& c = light->getLightColor();
        // Bytes become the 0 to 1 range of the shader: 51 turns into 0.2.
        _lightColors[i] = stage::Vec3(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
        _cutoffRadius[i] = light->getLightCutoffRadius();
        _halfRadius[i] = light->getLightHalfRadius();
    }
    // Only fills the arrays; prepareForRender is what sends them.
    readPositionsAndBrightness(sprite);

    setLightColor();
    setAmbientLightColor(stage::Color3B::BLACK);
    _glprogramstate->setUniformFloatv("u_cutoffRadius", static_cast<std::size_t>(count),
                                      _cutoffRadius.data());
    _glprogramstate->setUniformFloatv("u_halfRadius", static_cast<std::size_t>(count), _halfRadius.data());
    return true;
}

// The lights store world positions, so one inverse transform of the sprite, taken once per call,
// brings them into its own space. Depth is passed on untransformed as z.
void ORVLightsHolder::readPositionsAndBrightness(stage::Sprite* sprite) {
    const stage::Mat4 worldToNode = sprite->getWorldToNodeTransform();
    for (int i = 0; i < _lightsCount; ++i) {
        const ORVMultiLightEffect* light = _lights[static_cast<std::size_t>(i)];
        if (!light) continue;
        const stage::Vec2 at = worldToNode.transformPoint(light->getLightPos());
        _lightPositions[i] = stage::Vec3(at.x, at.y, light->getDepth());
        _brightness[i] = light->getBrightness();
    }
}

void ORVLightsHolder::prepareForRender(stage::Sprite* sprite, stage::Texture2D* normalmap) {
    if (!sprite || !_glprogramstate || _lightsCount == 0) return;
    readPositionsAndBrightness(sprite);
    const auto count = static_cast<std::size_t>(_lightsCount);
    stage::ProgramState* state = _glprogramstate;
    state->setUniformVec2("u_contentSize",
                          stage::Vec2(sprite->getContentSize().width, sprite->getContentSize().height));
    state->setUniformVec3v("u_lightPos", count, _lightPositions.data());
    state->setUniformTexture("u_normals", normalmap);
    // A sprite whose frame is null gets the default values, which describe a picture filling its
    // whole sheet.
    ORVSpriteSheetUniforms::fromFrame(sprite->getSpriteFrame()).sendTo(state);
    state->setUniformFloatv("u_brightness", count, _brightness.data());
}

void ORVLightsHolder::setLightColor() {
    if (!_glprogramstate) return;
    _glprogramstate->setUniformVec3v("u_lightColor", static_cast<std::size_t>(_lightsCount),
                                     _lightColors.data());
}

// The colour is kept even when there is no program to send it to. With four lights, a component of
// 204 goes out as 204 / 255 / 4 = 0.2, and four such shares add up to 0.8 again.
void ORVLightsHolder::setAmbientLightColor(const stage::Color3B& color) {
    _ambientColor = color;
    if (!_glprogramstate || _lightsCount == 0) return;
    // Each light adds its share of the ambient colour.
    const float n = static_cast<float>(_lightsCount);
    _glprogramstate->setUniformVec3(
        "u_ambientColor", stage::Vec3(color.r / 255.0f / n, color.g / 255.0f / n, color.b / 255.0f / n));
}

// The member pointer picks which value is read, so one loop serves three setters. A null light
// leaves the last value in its slot.
void ORVLightsHolder::sendFromLights(const char* uniform, std::vector<float>& values,
                                     float (ORVMultiLightEffect::*getter)() const) {
    if (!_glprogramstate) return;
    for (int i = 0; i < _lightsCount; ++i)
        if (const ORVMultiLightEffect* light = _lights[static_cast<std::size_t>(i)])
            values[i] = (light->*getter)();
    _glprogramstate->setUniformFloatv(uniform, static_cast<std::size_t>(_lightsCount), values.data());
}

void ORVLightsHolder::setBrightness() {
    sendFromLights("u_brightness", _brightness, &ORVMultiLightEffect::getBrightness);
}

// Needed after a light's cutoff radius changes, because the per-draw refresh leaves radii out.
void ORVLightsHolder::setLightCutoffRadius() {
    sendFromLights("u_cutoffRadius", _cutoffRadius, &ORVMultiLightEffect::getLightCutoffRadius);
}

void ORVLightsHolder::setLightHalfRadius() {
    sendFromLights("u_halfRadius", _halfRadius, &ORVMultiLightEffect::getLightHalfRadius);
}
