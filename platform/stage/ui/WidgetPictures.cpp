#include "WidgetPictures.h"

namespace stage::widgetpictures {

Node* makePicture(const std::string&, Size* size) {
    if (size) *size = Size::ZERO;
    return nullptr;
}

Node* makeText(const std::string&, float, Size* size) {
    if (size) *size = Size::ZERO;
    return nullptr;
}

} // namespace stage::widgetpictures
