#pragma once
// Changes the picture a node shows, for the timeline's picture track.

#include <string>

namespace stage {
class Node;
}

namespace stage::scenefile {

// Does nothing for nodes that show no picture.
void setPicture(Node* node, const std::string& file);

} // namespace stage::scenefile
