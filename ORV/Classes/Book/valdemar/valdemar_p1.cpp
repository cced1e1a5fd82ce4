/*
 * Off the iPad, stands the text on the bottom centre of the visible area, under the frame;
 * otherwise the base page's layout is kept.
 */
#include "Book/valdemar/valdemar_p1.h"

#include "Managers/ORVManager.h"
#include "stage/core/Director.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void valdemar_p1::onEnter() {
    ORVTextPage::onEnter();
    if (manager->isIpad() || !text) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    text->setAnchorPoint(Vec2(0.5f, 0));
    text->setPosition(convertToNodeSpace(Vec2(visible.width / 2, 0)));
    if (Node* frame = find("frame")) frame->setLocalZOrder(1);
    text->setLocalZOrder(0);
}
