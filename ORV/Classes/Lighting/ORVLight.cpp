/*
 * Lights one node by writing uniforms into its program state; the class itself keeps nothing.
 * initWithNormalMap measures the node, loads the normal map, installs the shader and then fills in
 * defaults through the public setters. Each setter first looks up the state through
 * pointLightState, so a call on a null node or on one with another shader changes nothing.
 */
#include "Lighting/ORVLight.h"

#include "Lighting/ORVShaders.h"
#include "Lighting/ORVSpriteSheetUniforms.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonData.h"
#include "stage/base/Log.h"
#include "stage/nodes/Sprite.h"
#include "stage/render/ProgramState.h"
#include "stage/render/SpriteFrame.h"
#include "stage/render/TextureCache.h"

#include <algorithm>

namespace {
const char* const SHADER_FILE = "pointlight.frag";

// Maps bytes from 0 to 255 onto 0 to 1, so 255 gives 1 and 51 gives 0.2.
stage::Vec3 toUnit(const stage::Color3B& c) {
    return stage::Vec3(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
}

// The point-light state of the node, or null: no setter writes into another shader's values.
stage::ProgramState* pointLightState(const stage::Node* node) {
    stage::ProgramState* state = node ? node->getProgramState() : nullptr;
    return ORVShaders::isProgramOf(state, SHADER_FILE) ? state : nullptr;
}
} // namespace

bool ORVLight::init(stage::Node* node) {
    return initWithNormalMap(node, "default_NRM.png");
}

bool ORVLight::initWithNormalMap(stage::Node* node, const std::string& normalMapFile) {
    if (!node) return false;
    const bool spine = ORVShaders::isSpine(node);
    stage::Size size = node->getContentSize();
    // A skeleton's size comes from its data; with no data it is zero, which also puts the light at
    // the origin.
    if (spine) {
        const auto* data = static_cast<skeleton::SkeletonAnimation*>(node)->getSkeletonData();
        size = data ? stage::Size(data->width, data->height) : stage::Size();
    }
    // The map is loaded before the shader is installed, so a missing file returns while the node
    // still has its old state.
    stage::Texture2D* normalmap = stage::TextureCache::getInstance()->addImage(normalMapFile);
    if (!normalmap) {
        stage::log("ORVLight: no normal map \"%s\"; the node keeps its drawing", normalMapFile.c_str());
        return false;
    }
    if (!ORVShaders::installShader(node, SHADER_FILE)) return false;
    stage::ProgramState* state = node->getProgramState();
    state->setUniformVec2("u_contentSize", stage::Vec2(size.width, size.height));
    // The state holds the normal map for as long as the node draws with it.
    state->setUniformTexture("u_normals", normalmap);
    // These setters work only after the install above, since they look for the point-light state.
    // Skeletons get a wider cutoff and a more distant light than other nodes.
    setLightColor(node, stage::Color3B::WHITE);
    setBrightness(node, 2.0f);
    setAmbientLightColor(node, stage::Color3B::BLACK);
    setLightCutoffRadius(node, spine ? 15000.0f : 700.0f);
    setLightHalfRadius(node, 0.5f);
    // For a sprite of 200 by 100 the light starts at (100, 50) with depth 400.
    setLightPos(node, stage::Vec2(size.width / 2, size.height / 2), spine ? 1000.0f : 400.0f);

    // A skeleton has no frame: its pictures count as one whole, upright sheet of its own size.
    ORVSpriteSheetUniforms sheet;
    // A node that is neither a skeleton nor a sprite also keeps the default sheet values.
    if (!spine)
        if (const auto* sprite = dynamic_cast<const stage::Sprite*>(node))
            sheet = ORVSpriteSheetUniforms::fromFrame(sprite->getSpriteFrame());
    sheet.sendTo(state);
    return true;
}

void ORVLight::setLightPos(stage::Node* node, const stage::Vec2& p, float depth) {
    if (stage::ProgramState* state = pointLightState(node))
        state->setUniformVec3("u_lightPos", stage::Vec3(p.x, p.y, depth));
}

void ORVLight::setLightColor(stage::Node* node, const stage::Color3B& color) {
    if (stage::ProgramState* state = pointLightState(node))
        state->setUniformVec3("u_lightColor", toUnit(color));
}

void ORVLight::setAmbientLightColor(stage::Node* node, const stage::Color3B& color) {
    if (stage::ProgramState* state = pointLightState(node))
        state->setUniformVec3("u_ambientColor", toUnit(color));
}

void ORVLight::setBrightness(stage::Node* node, float brightness) {
    if (stage::ProgramState* state = pointLightState(node))
        state->setUniformFloat("u_brightness", brightness);
}

void ORVLight::setLightCutoffRadius(stage::Node* node, float radius) {
    // A radius of 0 or below is sent as 1, so callers may step down past zero.
    if (stage::ProgramState* state = pointLightState(node))
        state->setUniformFloat("u_cutoffRadius", std::max(1.0f, radius));
}

void ORVLight::setLightHalfRadius(stage::Node* node, float halfRadius) {
    // 0 is sent as 0.01 and 1 as 0.99; the caller's own number is not changed.
    if (stage::ProgramState* state = pointLightState(node))
        state->setUniformFloat("u_halfRadius", std::max(0.01f, std::min(0.99f, halfRadius)));
}

bool ORVLight::hasPointLight(const stage::Node* node) {
    return pointLightState(node) != nullptr;
}
