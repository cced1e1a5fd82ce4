/*
 * Off the iPad, anchors the text at the middle of its bottom edge and places that point at the
 * centre of the screen's base; the iPad keeps the scene's layout.
 */
#include "Book/amontillado/amontillado_p1.h"

#include "Managers/ORVManager.h"
#include "stage/core/Director.h"
#include "stage/nodes/Sprite.h"

void amontillado_p1::onEnter() {
    ORVTextPage::onEnter();
    if (manager->isIpad() || !text) return;
    text->setAnchorPoint(stage::Vec2(0.5f, 0));
    text->setPosition(stage::Director::getInstance()->getVisibleSize().width / 2, 0);
}
