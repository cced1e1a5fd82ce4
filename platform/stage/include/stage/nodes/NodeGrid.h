#pragma once
// A node whose content (its children, or a target node) is drawn through a grid that grid actions
// deform; without an active grid it draws like a plain node.

#include "stage/nodes/Node.h"

namespace stage {

class Grid3D;

class NodeGrid : public Node {
public:
    static NodeGrid* create();
    ~NodeGrid() override;

    Grid3D* getGrid() const { return _grid; }
    void setGrid(Grid3D* grid);
    // Drawn through the grid in place of the children (not retained as a child; retained).
    void setTarget(Node* target);
    Node* getTarget() const { return _target; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    NodeGrid() = default;

    Grid3D* _grid = nullptr;
    Node* _target = nullptr;
};

} // namespace stage
