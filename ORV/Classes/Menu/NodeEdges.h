#pragma once
// The edges of a node's content rectangle in its parent's space, from its position, anchor point
// and content size (its scale plays no part): what the scroll and page views measure bounds by.

#include "stage/nodes/Node.h"

namespace nodeedges {

inline float left(const stage::Node* node) {
    return node->getPosition().x - node->getAnchorPoint().x * node->getContentSize().width;
}

inline float right(const stage::Node* node) {
    return left(node) + node->getContentSize().width;
}

inline float bottom(const stage::Node* node) {
    return node->getPosition().y - node->getAnchorPoint().y * node->getContentSize().height;
}

inline float top(const stage::Node* node) {
    return bottom(node) + node->getContentSize().height;
}

} // namespace nodeedges
