/*
 * Keeps a node's size and position in step with its parent's size. The setters only record rules
 * and the flags that say which are in force; nothing moves until refresh() runs on the owner.
 * refresh() settles the size first, because the position depends on it through the anchor point.
 * applyLayout() does this for a whole tree, and getLayout() finds a node's component by its fixed
 * name.
 */
#include "stage/loader/LayoutComponent.h"

#include "stage/nodes/Node.h"

#include <algorithm>
#include <vector>

namespace stage {

LayoutComponent* LayoutComponent::create() {
    return createRef<LayoutComponent>();
}

bool LayoutComponent::init() {
    setName(COMPONENT_NAME);
    return true;
}

void LayoutComponent::setPercentPosition(const Vec2& fraction) {
    _percentPosition = fraction;
    _hasPercentPosition = true;
}

void LayoutComponent::setPercentSize(const Size& fraction) {
    _percentSize = fraction;
    _hasPercentSize = true;
}

// A distance of 0 is still a rule: the flag, not the value, tells refresh() that the edge is
// pinned.
void LayoutComponent::setMargin(Edge edge, float distance) {
    _margin[static_cast<int>(edge)] = distance;
    _hasMargin[static_cast<int>(edge)] = true;
}

// Copies the rules with their flags but not the owner; the copy has no effect until it is added to
// a node. A new rule field must be copied here too.
LayoutComponent* LayoutComponent::clone() const {
    LayoutComponent* copy = create();
    if (!copy) return nullptr;
    copy->_percentPosition = _percentPosition;
    copy->_percentSize = _percentSize;
    for (int i = 0; i < 4; ++i) {
        copy->_margin[i] = _margin[i];
        copy->_hasMargin[i] = _hasMargin[i];
    }
    copy->_hasPercentPosition = _hasPercentPosition;
    copy->_hasPercentSize = _hasPercentSize;
    copy->_stretch = _stretch;
    return copy;
}

LayoutComponent* LayoutComponent::getLayout(const Node* node) {
    return node ? dynamic_cast<LayoutComponent*>(node->getComponent(COMPONENT_NAME)) : nullptr;
}

void LayoutComponent::refresh() {
    Node* node = getOwner();
    if (!node || !node->getParent()) return;
    const Size parent = node->getParent()->getContentSize();
    Size size = node->getContentSize();
    if (_hasPercentSize) size = Size(parent.width * _percentSize.width, parent.height * _percentSize.height);
    const bool stretchW = _stretch == Stretch::Width || _stretch == Stretch::Both;
    const bool stretchH = _stretch == Stretch::Height || _stretch == Stretch::Both;
    const float left = getMargin(Edge::Left), right = getMargin(Edge::Right);
    const float top = getMargin(Edge::Top), bottom = getMargin(Edge::Bottom);
    // Stretching overrides a percent size on its axis. With a parent 400 wide and margins of 20
    // and 30 the width is 350; margins wider than the parent give 0, not a negative size.
    if (stretchW) size.width = std::max(0.0f, parent.width - left - right);
    if (stretchH) size.height = std::max(0.0f, parent.height - top - bottom);
    if (size != node->getContentSize()) node->setContentSize(size);

    Vec2 position = node->getPosition();
    if (_hasPercentPosition)
        position = Vec2(parent.width * _percentPosition.x, parent.height * _percentPosition.y);
    const Vec2 anchor = node->isIgnoreAnchorPointForPosition() ? Vec2() : node->getAnchorPoint();
    // Left wins over right, and margins win over a percent position. Continuing the example, an
    // anchor of 0.5 gives x = 20 + 0.5 * 350 = 195. With only a right margin of 30 and a width of
    // 100, x = 400 - 30 - 0.5 * 100 = 320.
    if (hasMargin(Edge::Left) || stretchW)
        position.x = left + anchor.x * size.width;
    else if (hasMargin(Edge::Right))
        position.x = parent.width - right - (1.0f - anchor.x) * size.width;
    if (hasMargin(Edge::Bottom) || stretchH)
        position.y = bottom + anchor.y * size.height;
    else if (hasMargin(Edge::Top))
        position.y = parent.height - top - (1.0f - anchor.y) * size.height;
    if (position != node->getPosition()) node->setPosition(position);
}

void LayoutComponent::applyLayout(Node* root) {
    if (!root) return;
    // Parents first, so each child sees its parent's final size; no recursion on deep trees.
    std::vector<Node*> pending{root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (LayoutComponent* rules = getLayout(node)) rules->refresh();
        const auto& children = node->getChildren();
        // Pushed in reverse, so the stack hands the children back in their own order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
}

} // namespace stage
