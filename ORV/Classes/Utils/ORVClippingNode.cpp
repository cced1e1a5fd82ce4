/*
 * Extends the engine's clipping node with setting one program state on a whole subtree.
 */
#include "Utils/ORVClippingNode.h"

ORVClippingNode* ORVClippingNode::create() {
    return stage::createRef<ORVClippingNode>();
}

void ORVClippingNode::visit(stage::Renderer* renderer, const stage::Mat4& parentTransform,
                            uint32_t parentFlags) {
    stage::ClippingNode::visit(renderer, parentTransform, parentFlags);
}

void ORVClippingNode::setProgram(stage::Node* node, stage::ProgramState* program) {
    if (!node) return;
    node->setProgramState(program);
    // Children added after this call do not get the program state.
    for (stage::Node* child : node->getChildren())
        setProgram(child, program);
}
