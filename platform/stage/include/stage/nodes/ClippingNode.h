#pragma once
// Draws its children only where its stencil node draws (or, inverted, only where it does not),
// through the stencil buffer. Below an alpha threshold of 1 the stencil counts only where its
// texture alpha is above the threshold, whatever its colour and opacity.

#include "stage/nodes/Node.h"

namespace stage {

class ProgramState;

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    // Not a child: it is visited for the stencil pass and enters and leaves with this node.
    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);
    // 1 (the default) takes the stencil's whole drawn area.
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    // Draws nothing while invisible or without a stencil.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode() = default;
    // Gives the stencil subtree the alpha-test program with this node's threshold.
    void applyAlphaTest(Node* node);

    Node* _stencil = nullptr;
    float _alphaThreshold = 1.0f;
    bool _inverted = false;
    ProgramState* _alphaTestState = nullptr;
};

} // namespace stage
