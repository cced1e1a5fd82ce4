#pragma once
// The root of a running tree. A scene may carry a physics world (added by the physics layer).

#include "stage/nodes/Node.h"

namespace stage {

class Scene : public Node {
public:
    Scene() = default;
    static Scene* create();
    bool init() override;

    // Transitions are scenes that hand over between two others; the director and the event
    // dispatcher treat them specially (no cleanup of the outgoing scene, no touch dispatch).
    virtual bool isTransition() const { return false; }
};

} // namespace stage
