/*
 * Builds the sprite or label a widget shows and reports its size, with Size::ZERO beside a null
 * node; size itself may be null.
 */
#include "WidgetPictures.h"

#include "stage/nodes/Label.h"
#include "stage/nodes/Sprite.h"

namespace stage::widgetpictures {

Node* makePicture(const std::string& file, Size* size) {
    // An empty name counts as no picture.
    Sprite* sprite = file.empty() ? nullptr : Sprite::create(file);
    if (size) *size = sprite ? sprite->getContentSize() : Size::ZERO;
    return sprite;
}

Node* makeText(const std::string& text, float fontSize, Size* size) {
    Label* label = Label::createWithSystemFont(text, "", fontSize);
    if (size) *size = label ? label->getContentSize() : Size::ZERO;
    return label;
}

} // namespace stage::widgetpictures
