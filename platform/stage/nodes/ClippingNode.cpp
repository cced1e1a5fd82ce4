/*
 * Draws its children clipped to the shape of a stencil node, using one bit of the stencil buffer
 * per nesting level. visit() does no GL work itself: it queues commands that open a layer, draw
 * the stencil into it, restore drawing for the children and close the layer. The nesting depth
 * lives in the renderer and is read when the commands run, so their order must be kept. The
 * stencil is retained but is not a child, so lifecycle events are forwarded to it by hand.
 */
#include "stage/nodes/ClippingNode.h"

#include "stage/base/Log.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/ProgramState.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"

#include <GLES2/gl2.h>

#include <memory>

namespace stage {

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode() {
    if (_stencil) {
        // A stencil that is still running must receive onExit before its reference is dropped.
        if (_stencil->isRunning()) _stencil->onExit();
        _stencil->release();
    }
    if (_alphaTestState) _alphaTestState->release();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil) return;
    // The new stencil is retained before the old one is released, in case the old one holds the
    // last reference to it.
    if (stencil) stencil->retain();
    if (_stencil) {
        if (_stencil->isRunning()) _stencil->onExit();
        _stencil->release();
    }
    _stencil = stencil;
    // A stencil set on a running node missed the earlier events, so it is brought to the same
    // stage here.
    if (_stencil && isRunning()) {
        _stencil->onEnter();
        if (isTransitionFinished()) _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (_stencil) _stencil->cleanup();
    Node::cleanup();
}

// Puts the shared alpha-test state on the whole stencil tree, replacing the state each node had.
// It runs again on every visit, so nodes added later are covered too.
void ClippingNode::applyAlphaTest(Node* node) {
    node->setProgramState(_alphaTestState);
    for (Node* child : node->getChildren())
        applyAlphaTest(child);
}

// Without a stencil nothing is drawn, children included.
void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !_stencil) return;
    // Computed before the renderer check, so the transform is brought up to date even when nothing
    // can be drawn.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!renderer || !renderer->isActive()) return;

    // Below 1 the stencil's shape follows its textures' alpha instead of its full geometry.
    if (_alphaThreshold < 1.0f) {
        if (!_alphaTestState) {
            // The variant with the model-view: right for stencils sent in their own space
            // (skeletons) and for those in world space, whose model-view is the identity.
            Program* program = ProgramCache::getInstance()->getProgram(stock::POSITION_TEXTURE_ALPHA_TEST);
            _alphaTestState = ProgramState::create(program);
            if (_alphaTestState) _alphaTestState->retain();
        }
        if (_alphaTestState) {
            _alphaTestState->setUniformFloat("u_alphaValue", _alphaThreshold);
            applyAlphaTest(_stencil);
        }
    }

    const bool inverted = _inverted;
    // Set when the command runs, read by the closing one.
    auto overflow = std::make_shared<bool>(false);
    renderer->addCustomCommand([renderer, inverted, overflow] {
        int& depth = renderer->stencilDepth();
        // No bit is left for another layer, so the depth stays as it is and the closing command
        // must not lower it. Colour writes are still turned off, to keep the stencil's own picture
        // off the screen.
        if (depth >= Renderer::MAX_STENCIL_DEPTH) {
            *overflow = true;
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            return;
        }
        // At depth 2 the mask is 4. It also limits the clear below, so the bits of the outer
        // layers survive.
        const GLuint mask = 1u << depth;
        glEnable(GL_STENCIL_TEST);
        glStencilMask(mask);
        glClearStencil(inverted ? 0xff : 0);
        glClear(GL_STENCIL_BUFFER_BIT);
        // Every stencil fragment fails the test and so writes (or, inverted, clears) this layer's bit.
        glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
        glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        ++depth;
    });
    // A hidden stencil draws nothing, which leaves the layer's bit at its cleared value
    // everywhere.
    if (_stencil->isVisible()) _stencil->visit(renderer, _modelViewTransform, flags);
    renderer->addCustomCommand([renderer] {
        // Undoes the masks set for the stencil, also after an overflow, before the children are
        // drawn.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        Renderer::applyStencilDepth(renderer->stencilDepth());
    });
    visitChildrenAndDraw(renderer, flags);
    renderer->addCustomCommand([renderer, overflow] {
        if (*overflow) {
            log("ClippingNode: more than %d nested clipping nodes; the innermost ones do not clip",
                Renderer::MAX_STENCIL_DEPTH);
            return;
        }
        int& depth = renderer->stencilDepth();
        // Gives the bit back, so the next clipping node at this level can use it again.
        if (depth > 0) --depth;
        Renderer::applyStencilDepth(depth);
    });
}

} // namespace stage
