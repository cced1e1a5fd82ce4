/*
 * Lights the background from the candle's place and opens a store link when a tap falls inside the
 * review node's box. onEnter finds both nodes under the background, and each may be missing:
 * without the candle there is no light, without review taps do nothing.
 */
#include "Book/valdemar/valdemar_p27.h"

#include "Book/valdemar/View_valdemar_P27_cat.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVLighting.h"
#include "Utils/ORVAppsLinks.h"
#include "stage/core/Application.h"

using namespace stage;

void valdemar_p27::registerReaders() {
    ORVReaders::add<View_valdemar_P27_cat>();
}

void valdemar_p27::onEnter() {
    ORVTextPage::onEnter();
    Node* background = find("background");
    if (!background) return;
    review = find(background, "review");
    if (Node* candle = find(background, "candle")) {
        ORVLighting lamp = ORVLighting::centredLamp({"background"}, 400, {0.07f, 0.12f, 0.8f, 1.1f});
        // Replaces the position centredLamp chose, so it has to come before apply.
        lamp.position = candle->getPosition();
        light = lamp.apply(this, this, lookup);
    }
}

bool valdemar_p27::onTouchBegan(Touch* touch, Event*) {
    // The box is in the background's space: the touch goes there too.
    if (review && review->getBoundingBox().containsPoint(review->getParent()->convertTouchToNodeSpace(touch)))
        Application::openURL(ORVAppsLinks::getLink(manager->model->getBookName()));
    return true;
}
