/*
 * Draws a target node and then this node's children between the beforeDraw and afterDraw calls of
 * an active grid, while holding one reference each to the grid and the target until they are
 * replaced or the node is destroyed.
 */
#include "stage/nodes/NodeGrid.h"

#include "stage/render/Grid3D.h"

namespace stage {

NodeGrid* NodeGrid::create() {
    auto* node = new NodeGrid();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

NodeGrid::~NodeGrid() {
    if (_grid) _grid->release();
    if (_target) _target->release();
}

void NodeGrid::setGrid(Grid3D* grid) {
    if (grid == _grid) return;
    if (grid) grid->retain();
    if (_grid) _grid->release();
    _grid = grid;
}

void NodeGrid::setTarget(Node* target) {
    if (target == _target) return;
    if (target) target->retain();
    if (_target) _target->release();
    _target = target;
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Asked once per visit, so beforeDraw and afterDraw stay paired even if isActive() changes
    // while the nodes draw.
    const bool gridded = _grid && _grid->isActive();
    if (gridded) _grid->beforeDraw(renderer);
    if (_target) _target->visit(renderer, _modelViewTransform, flags);
    visitChildrenAndDraw(renderer, flags);
    if (gridded) _grid->afterDraw(renderer);
}

} // namespace stage
