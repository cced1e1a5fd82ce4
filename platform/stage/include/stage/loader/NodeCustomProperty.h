#pragma once
// The one string a scene file gives each node it builds, attached as a component that any code
// can read back.

#include "stage/nodes/Component.h"

#include <string>

namespace stage {

class Node;

class NodeCustomProperty : public Component {
public:
    static constexpr const char* COMPONENT_NAME = "NodeCustomProperty";

    static NodeCustomProperty* create(const std::string& value);
    using Component::init;
    bool init(const std::string& value);

    const std::string& getValue() const { return _value; }
    void setValue(const std::string& value) { _value = value; }

    // The node's custom property; "" when it has none.
    static const std::string& getCustomProperty(const Node* node);
    // Gives the node its custom property (replacing one it had) and schedules its per-frame
    // update, as the loader does for every node it builds.
    static void attach(Node* node, const std::string& value);

private:
    std::string _value;
};

} // namespace stage
