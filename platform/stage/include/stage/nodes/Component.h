#pragma once
// Something attached to a node by name that follows the node's life (the scene loader attaches
// the custom-property component this way).

#include "stage/base/Ref.h"

#include <string>

namespace stage {

class Node;

class Component : public Ref {
public:
    Component() = default;
    static Component* create();
    virtual bool init() { return true; }

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    Node* getOwner() const { return _owner; }
    // Set by the node when the component is added or removed.
    virtual void setOwner(Node* owner) { _owner = owner; }

    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void onAdd() {}
    virtual void onRemove() {}

protected:
    std::string _name;
    Node* _owner = nullptr;
};

} // namespace stage
