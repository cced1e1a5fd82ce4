#include "WidgetPictures.h"

#include "stage/nodes/Sprite.h"

namespace stage::widgetpictures {

Node* makePicture(const std::string& file, Size* size) {
    Sprite* sprite = file.empty() ? nullptr : Sprite::create(file);
    if (size) *size = sprite ? sprite->getContentSize() : Size::ZERO;
    return sprite;
}

Node* makeText(const std::string&, float, Size* size) {
    if (size) *size = Size::ZERO;
    return nullptr;
}

} // namespace stage::widgetpictures
