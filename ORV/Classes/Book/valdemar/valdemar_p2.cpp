/*
 * Lets the reader drag a node between a floor and its starting height, and passes its distance
 * from the start to the figure's spine every frame. onTouchMoved places the node, a release or
 * cancel sends it home, and update reads the result of both.
 */
#include "Book/valdemar/valdemar_p2.h"

#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInterval.h"
#include "stage/core/Touch.h"

using namespace stage;

namespace {
// The newspaper goes no lower than this.
constexpr float LOWEST = 140;
} // namespace

void valdemar_p2::onEnter() {
    ORVTextPage::onEnter();
    Node* background = find("background");
    newspaper = find(background, "newYorkTimes");
    if (newspaper) startPosition = newspaper->getPosition();
    valdemarSpine = find<View_valdemar_P2_valdemar>(background, "valdemarSpine");
}

bool valdemar_p2::onTouchBegan(Touch*, Event*) {
    // Every touch is claimed, so its moves and its release reach the page.
    return true;
}

void valdemar_p2::onTouchMoved(Touch* touch, Event*) {
    // The finger has to stay on the paper: moves outside its box are ignored.
    if (!newspaper || !newspaper->getBoundingBox().containsPoint(touch->getLocation())) return;
    const Vec2 d = touch->getDelta();
    const Vec2 moved = newspaper->getPosition() + d;
    // Looking one movement ahead, so a fast flick stops at the bottom at once.
    const float probe = moved.y + d.y;
    const float x = newspaper->getPositionX();
    // With the paper at 200 and its start well above, a move of -25 probes 150 and lands on 175; a
    // move of -40 probes 120 and stops at 140.
    if (probe > LOWEST && probe < startPosition.y)
        newspaper->setPosition(x, moved.y);
    else if (probe < LOWEST)
        newspaper->setPosition(x, LOWEST);
    else if (probe > startPosition.y)
        newspaper->setPosition(x, startPosition.y);
}

void valdemar_p2::onTouchEnded(Touch*, Event*) {
    if (!newspaper) return;
    // Ends a spring back still running, so two moves do not pull at once.
    newspaper->stopAllActions();
    newspaper->runAction(EaseInOut::create(MoveTo::create(1, startPosition), 2));
}

void valdemar_p2::onTouchCancelled(Touch* touch, Event* event) {
    onTouchEnded(touch, event);
}

void valdemar_p2::update(float dt) {
    ORVPage::update(dt);
    if (!newspaper) return;
    if (newspaper->getPositionY() > startPosition.y)
        newspaper->setPosition(newspaper->getPositionX(), startPosition.y);
    // 0 at rest and growing as the paper goes down; read each frame, it follows the spring back as
    // well as the drag.
    if (valdemarSpine) valdemarSpine->updateBonePosition(startPosition.y - newspaper->getPositionY());
}
