#pragma once
// A node inside a layer of the earlier parallax container that hears when its layer joined the
// parallax node.

#include "stage/nodes/Node.h"

class ORVParallaxChild : public stage::Node {
public:
    virtual void addedToParallax() {}
};
