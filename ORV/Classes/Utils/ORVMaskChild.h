#pragma once
// Implemented by a node class that wants to hear that a mask container moved it under its
// clipping node.

class ORVMaskChild {
public:
    virtual ~ORVMaskChild() = default;
    virtual void addedToMask() = 0;
};
