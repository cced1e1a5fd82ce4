/*
 * Puts a blur shader on a node and gives it starting values, which the two setters can change
 * later. The values live in the node's own program state and not in this class, so init comes
 * first. A null node, or one without a state, is passed over by the setters.
 */
#include "Lighting/ORVBlur.h"

#include "Lighting/ORVShaders.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonData.h"
#include "stage/render/ProgramState.h"

namespace {
const char* const SHADER_FILE = "example_Blur.fsh";

// Nodes on their stock drawing have no state to write into.
stage::ProgramState* stateOf(stage::Node* node) {
    return node ? node->getProgramState() : nullptr;
}
} // namespace

bool ORVBlur::init(stage::Node* node) {
    if (!ORVShaders::installShader(node, SHADER_FILE)) return false;
    stage::Vec2 resolution(node->getContentSize().width, node->getContentSize().height);
    // A skeleton is measured by its data, not its content size, and by half of it: 600 by 400
    // gives a resolution of 300 by 200. Without data the resolution is zero.
    if (ORVShaders::isSpine(node)) {
        const auto* data = static_cast<skeleton::SkeletonAnimation*>(node)->getSkeletonData();
        resolution = data ? stage::Vec2(data->width / 2, data->height / 2) : stage::Vec2();
    }
    stage::ProgramState* state = node->getProgramState();
    state->setUniformVec2("resolution", resolution);
    state->setUniformFloat("blurRadius", 10.0f);
    state->setUniformFloat("sampleNum", 4.0f);
    return true;
}

bool ORVBlur::initWithRadiusAndSampleStep(stage::Node* node, float radius, float step) {
    if (!init(node)) return false;
    setBlurRadius(node, radius);
    setBlurSampleStep(node, step);
    return true;
}

void ORVBlur::setBlurRadius(stage::Node* node, float radius) {
    if (stage::ProgramState* state = stateOf(node)) state->setUniformFloat("blurRadius", radius);
}

void ORVBlur::setBlurSampleStep(stage::Node* node, float step) {
    if (stage::ProgramState* state = stateOf(node)) state->setUniformFloat("sampleNum", step);
}
