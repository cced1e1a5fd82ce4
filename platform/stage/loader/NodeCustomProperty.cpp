/*
 * Stores one custom string on a node by way of a component with a fixed name. attach() writes it
 * and getCustomProperty() reads it back.
 */
#include "stage/loader/NodeCustomProperty.h"

#include "stage/nodes/Node.h"

namespace stage {

NodeCustomProperty* NodeCustomProperty::create(const std::string& value) {
    return createRef<NodeCustomProperty>(value);
}

bool NodeCustomProperty::init(const std::string& value) {
    setName(COMPONENT_NAME);
    _value = value;
    return true;
}

// Returns a reference in every case: to a shared empty string when the node is null or has no
// property, otherwise to the component's own value, which lasts only as long as that component.
const std::string& NodeCustomProperty::getCustomProperty(const Node* node) {
    static const std::string none;
    if (!node) return none;
    auto* property = dynamic_cast<NodeCustomProperty*>(node->getComponent(COMPONENT_NAME));
    return property ? property->_value : none;
}

void NodeCustomProperty::attach(Node* node, const std::string& value) {
    if (!node) return;
    // An existing property is changed in place, so repeated calls leave a single component holding
    // the latest value.
    if (auto* existing = dynamic_cast<NodeCustomProperty*>(node->getComponent(COMPONENT_NAME))) {
        existing->setValue(value);
    } else if (NodeCustomProperty* property = create(value)) {
        node->addComponent(property);
    }
    if (!node->isUpdateScheduled()) node->scheduleUpdate();
}

} // namespace stage
