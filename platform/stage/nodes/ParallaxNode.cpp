/*
 * Moves children at their own share of the node's movement by rewriting their positions whenever
 * the summed position of the node and its ancestors changes. The add methods record a ratio and an
 * offset per child, and visit compares the current sum with the last one before drawing. Entries
 * hold plain child pointers, so the list must change together with the child list.
 */
#include "stage/nodes/ParallaxNode.h"

#include "stage/base/Log.h"

#include <algorithm>

namespace stage {

ParallaxNode* ParallaxNode::create() {
    auto* node = new ParallaxNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

Vec2 ParallaxNode::absolutePosition() const {
    Vec2 sum = getPosition();
    for (const Node* n = getParent(); n; n = n->getParent())
        sum += n->getPosition();
    return sum;
}

void ParallaxNode::place(Node* child, const Vec2& ratio, const Vec2& offset, const Vec2& sum) {
    // The node's own movement already carries the child by the full sum, so only the difference is
    // added. With offset 10, ratio 0.5 and sum 100 the child gets 10 - 50 = -40, which shows at 60
    // under an unscaled parent.
    child->setPosition(offset.x + (ratio.x - 1.0f) * sum.x, offset.y + (ratio.y - 1.0f) * sum.y);
}

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset) {
    if (!child || child->getParent()) {
        Node::addChild(child, z); // refused and logged by the node
        return;
    }
    _entries.push_back({child, ratio, offset});
    Node::addChild(child, z);
    place(child, ratio, offset, absolutePosition());
}

void ParallaxNode::trackPlainChild(Node* child) {
    if (!child || child->getParent()) return;
    log("ParallaxNode: child added without a ratio; it moves like a plain child");
    // Ratio 1 cancels the correction, so the child is placed at the position it had when added.
    _entries.push_back({child, Vec2(1, 1), child->getPosition()});
}

void ParallaxNode::addChild(Node* child, int localZOrder) {
    trackPlainChild(child);
    Node::addChild(child, localZOrder);
}

void ParallaxNode::addChild(Node* child, int localZOrder, int tag) {
    trackPlainChild(child);
    Node::addChild(child, localZOrder, tag);
}

void ParallaxNode::addChild(Node* child, int localZOrder, const std::string& name) {
    trackPlainChild(child);
    Node::addChild(child, localZOrder, name);
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    // Erased before the base call, which may drop the last reference to the child.
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [child](const Entry& e) { return e.child == child; }),
                   _entries.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    _entries.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

void ParallaxNode::updatePositions() {
    const Vec2 sum = absolutePosition();
    for (const Entry& e : _entries)
        place(e.child, e.ratio, e.offset, sum);
    _lastSum = sum;
    _placed = true;
}

void ParallaxNode::onEnter() {
    updatePositions();
    Node::onEnter();
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const Vec2 sum = absolutePosition();
    if (!_placed || sum != _lastSum) updatePositions();
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace stage
