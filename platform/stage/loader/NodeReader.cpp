/*
 * Applies the fields that all nodes share, and is the base of the specialised readers. createNode
 * makes a plain Node and passes it to setPropertiesFromOptions, which other readers call on nodes
 * they made themselves. Layout rules and the custom string do not become node properties but
 * components attached to the node.
 */
#include "stage/loader/NodeReader.h"

#include "stage/loader/LayoutComponent.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/loader/NodeOptions.h"
#include "stage/nodes/Node.h"

#include <rapidjson/document.h>

namespace stage {

namespace {

// Only records the rules; positions and sizes change when LayoutComponent refreshes, which needs
// the parent's size. The entry must be a JSON object, since FindMember is called on it unchecked.
void applyLayoutRules(Node* node, const NodeOptions& options) {
    const auto* entry = static_cast<const rapidjson::Value*>(options.json());
    auto rules = entry->FindMember("layout");
    if (rules == entry->MemberEnd() || !rules->value.IsObject()) return;
    // Wraps the inner object so the same typed getters work on it, with the outer entry's file and
    // node path.
    NodeOptions layout(&rules->value, options.getFile(), options.getNodePath());
    LayoutComponent* component = LayoutComponent::create();
    if (!component) return;
    if (layout.has("percentPosition")) component->setPercentPosition(layout.getVec2("percentPosition"));
    if (layout.has("percentSize")) component->setPercentSize(Size(layout.getVec2("percentSize")));
    const std::pair<const char*, LayoutComponent::Edge> edges[] = {{"left", LayoutComponent::Edge::Left},
                                                                   {"right", LayoutComponent::Edge::Right},
                                                                   {"top", LayoutComponent::Edge::Top},
                                                                   {"bottom", LayoutComponent::Edge::Bottom}};
    for (const auto& [field, edge] : edges)
        if (layout.has(field)) component->setMargin(edge, layout.getFloat(field));
    // Unknown words count as "none".
    const std::string stretch = layout.getString("stretch", "none");
    component->setStretch(stretch == "width"    ? LayoutComponent::Stretch::Width
                          : stretch == "height" ? LayoutComponent::Stretch::Height
                          : stretch == "both"   ? LayoutComponent::Stretch::Both
                                                : LayoutComponent::Stretch::None);
    // The new rules replace the old ones as a whole. If a nested file's root had a left margin and
    // the entry gives only "right", the left margin is gone. An entry without a "layout" object
    // returned earlier and keeps the root's rules.
    node->removeComponent(LayoutComponent::COMPONENT_NAME);
    node->addComponent(component);
}

} // namespace

Node* NodeReader::createNode(const NodeOptions& options) {
    Node* node = Node::create();
    if (node) setPropertiesFromOptions(node, options);
    return node;
}

// May run twice on one node: for a nested file's root it is called with the root's own entry and
// then with the entry that includes the file. The second pass must therefore change nothing that
// its entry does not mention.
void NodeReader::setPropertiesFromOptions(Node* node, const NodeOptions& options) {
    if (!node) return;
    // Only the fields present change the node: the rest keep the class's own defaults.
    if (options.has("name")) node->setName(options.getString("name"));
    if (options.has("tag")) node->setTag(options.getInt("tag"));
    if (options.has("actionTag")) node->setActionTag(options.getInt("actionTag"));
    if (options.has("size")) node->setContentSize(Size(options.getVec2("size")));
    if (options.has("anchor")) node->setAnchorPoint(options.getVec2("anchor"));
    if (options.has("position")) node->setPosition(options.getVec2("position"));
    if (options.has("scale")) {
        // The fallback of 1 keeps a node with an unreadable scale at its natural size.
        const Vec2 scale = options.getVec2("scale", Vec2(1, 1));
        node->setScale(scale.x, scale.y);
    }
    if (options.has("rotation")) node->setRotation(options.getFloat("rotation"));
    if (options.has("skew")) {
        const Vec2 skew = options.getVec2("skew");
        node->setSkewX(skew.x);
        node->setSkewY(skew.y);
    }
    if (options.has("cascadeColor")) node->setCascadeColorEnabled(options.getBool("cascadeColor"));
    if (options.has("cascadeOpacity")) node->setCascadeOpacityEnabled(options.getBool("cascadeOpacity"));
    if (options.has("color")) node->setColor(options.getColor("color"));
    // A present but non-integer opacity counts as 255, fully opaque.
    if (options.has("opacity")) node->setOpacity(static_cast<uint8_t>(options.getInt("opacity", 255)));
    if (options.has("visible")) node->setVisible(options.getBool("visible", true));
    if (options.has("z")) node->setLocalZOrder(options.getInt("z"));
    applyLayoutRules(node, options);
    // A nested file's root keeps its own custom property unless the entry gives one.
    if (options.has("custom") || !node->getComponent(NodeCustomProperty::COMPONENT_NAME))
        NodeCustomProperty::attach(node, options.getString("custom"));
}

} // namespace stage
