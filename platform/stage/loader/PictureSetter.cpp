/*
 * Swaps the texture of sprites, found by a dynamic cast; null is ignored too.
 */
#include "PictureSetter.h"

#include "stage/nodes/Sprite.h"

namespace stage::scenefile {

void setPicture(Node* node, const std::string& file) {
    if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setTexture(file);
}

} // namespace stage::scenefile
