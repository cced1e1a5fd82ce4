#pragma once
// Base of every reader: the build step that makes a node from its scene-file entry, and the
// default property step that gives it the fields every node has.

namespace stage {

class Node;
class NodeOptions;

class NodeReader {
public:
    NodeReader() = default;
    NodeReader(const NodeReader&) = delete;
    NodeReader& operator=(const NodeReader&) = delete;
    virtual ~NodeReader() = default;

    // Makes the node and applies its properties; null when the node cannot be made. The base
    // makes a plain node.
    virtual Node* createNode(const NodeOptions& options);

    // Name, tag, action tag, position, size, anchor, scale, rotation, skew, colour, opacity,
    // cascade flags, visibility, local z, layout rules and the custom property; the custom
    // property's attachment also schedules the node's update.
    virtual void setPropertiesFromOptions(Node* node, const NodeOptions& options);
};

} // namespace stage
