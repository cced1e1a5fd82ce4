#pragma once
// A mask container: when it first enters, its children move under a stencil clipping node whose
// stencil is the child named "mask", so they show only where the mask's pixels are not fully
// transparent. Pages find the moved children under `clippingNode` by name.

#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

class ORVClippingNode;

class ORVMask : public stage::Node {
public:
    static ORVMask* create();
    // The base enter; at the first enter also the re-parenting.
    void onEnter() override;

    // Null until the first enter.
    ORVClippingNode* clippingNode = nullptr;

private:
    void takeOverChildren();
};

using ORVMaskReader = stage::ClassReader<ORVMask>;
