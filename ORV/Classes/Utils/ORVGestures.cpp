/*
 * Creates a touch helper and attaches it to the node it watches.
 */
#include "Utils/ORVGestures.h"

#include "Utils/ORVTouch.h"

ORVTouch* ORVGestures::createTouch(stage::Node* node) {
    if (!node) return nullptr;
    ORVTouch* touch = ORVTouch::create(node);
    if (touch) node->addChild(touch);
    return touch;
}
