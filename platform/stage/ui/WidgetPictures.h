#pragma once
// The drawing nodes widgets show: pictures from files and text lines.

#include "stage/base/Color.h"
#include "stage/base/Geometry.h"

#include <string>

namespace stage {
class Node;
}

namespace stage::widgetpictures {

// A node showing the picture (autoreleased) with its size, or null when the file is missing.
Node* makePicture(const std::string& file, Size* size);
// A node showing the text (autoreleased) with its size, or null when it cannot be drawn.
Node* makeText(const std::string& text, float fontSize, Size* size);

} // namespace stage::widgetpictures
