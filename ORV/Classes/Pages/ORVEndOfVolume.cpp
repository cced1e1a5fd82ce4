/*
 * Chooses the end page's text from a custom property of the scene node and finds a store link from
 * a child's name. The base class prepares the page's own text first; onEnter() then keeps, removes
 * or replaces it and stores the link, which onTouchBegan() opens later.
 */
#include "Pages/ORVEndOfVolume.h"

#include "Utils/ORVAppsLinks.h"
#include "stage/core/Application.h"
#include "stage/core/Director.h"
#include "stage/core/Touch.h"
#include "stage/loader/NodeCustomProperty.h"
#include "stage/nodes/Sprite.h"

bool ORVEndOfVolume::init() {
    if (!ORVTextPage::init()) return false;
    installPageTouchListener();
    return true;
}

void ORVEndOfVolume::onEnter() {
    ORVTextPage::onEnter();
    const std::string& property = stage::NodeCustomProperty::getCustomProperty(this);
    if (property == "0") {
        removeText();
    } else if (!property.empty()) {
        // Where the page text was, before it is replaced; the visible centre when there is none.
        const stage::Size visible = stage::Director::getInstance()->getVisibleSize();
        stage::Node* parent = text && text->getParent() ? text->getParent() : this;
        const stage::Vec2 position =
            text ? text->getPosition() : stage::Vec2(visible.width / 2, visible.height / 2);
        renderText(parent, position, property, 255);
    }
    // For "" the base has already shown the page's own text.
    const auto& children = getChildren();
    // The first child's name selects the link, so the order of children matters; a page without
    // children gets an empty link.
    link = children.empty() ? std::string() : ORVAppsLinks::getLink(children.front()->getName());
}

bool ORVEndOfVolume::onTouchBegan(stage::Touch* touch, stage::Event*) {
    // y grows upwards from the bottom: with a height of 768, touches below 384 open the link.
    if (touch->getLocation().y < stage::Director::getInstance()->getVisibleSize().height / 2)
        stage::Application::openURL(link);
    return true;
}
