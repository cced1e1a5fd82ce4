#pragma once
// Moves each child by its ratio of the movement of the node and its ancestors: a child is shown at
// offset + (ratio - 1) x (the sum of the positions of this node and all its ancestors).

#include "stage/nodes/Node.h"

#include <vector>

namespace stage {

class ParallaxNode : public Node {
public:
    static ParallaxNode* create();

    void addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset);
    // Children added without a ratio keep their position as offset with ratio (1, 1): they move
    // like plain children (logged).
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Places the children for the current positions (also done at insertion, on enter and at
    // every draw where the sum changed).
    void updatePositions();

    void onEnter() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ParallaxNode() = default;
    Vec2 absolutePosition() const;
    void trackPlainChild(Node* child);
    void place(Node* child, const Vec2& ratio, const Vec2& offset, const Vec2& sum);

    struct Entry {
        Node* child;
        Vec2 ratio;
        Vec2 offset;
    };
    std::vector<Entry> _entries;
    Vec2 _lastSum;
    bool _placed = false;
};

} // namespace stage
