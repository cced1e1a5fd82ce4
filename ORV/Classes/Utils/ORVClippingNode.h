#pragma once
// The mask container's stencil clipping node. The engine's clipping node already draws a stencil
// below an alpha threshold of 1 through the alpha-test program with the model-view, right for
// sprite and skeleton stencils alike.

#include "stage/nodes/ClippingNode.h"

namespace stage {
class ProgramState;
}

class ORVClippingNode : public stage::ClippingNode {
public:
    // Without a stencil; autoreleased.
    static ORVClippingNode* create();

    void visit(stage::Renderer* renderer, const stage::Mat4& parentTransform, uint32_t parentFlags) override;

    // Gives `node` and every node below it (depth first) the program state.
    void setProgram(stage::Node* node, stage::ProgramState* program);
};
