/*
 * Turns a sideways drag into three linked movements: the hand's x is the input, and the arm's
 * angle and the pupils' height are computed from it. onEnter records the rest positions that all
 * later formulas measure from. Lifting the finger starts the return, and a new drag on the hand
 * cancels it.
 */
#include "Book/amontillado/amontillado_p14.h"

#include "Pages/ORVLighting.h"
#include "Pages/ORVTimelines.h"
#include "Utils/ORVClippingNode.h"
#include "Utils/ORVMask.h"
#include "stage/actions/ActionEase.h"
#include "stage/core/Director.h"
#include "stage/core/Touch.h"

#include <algorithm>

using namespace stage;

void amontillado_p14::registerReaders() {
    ORVReaders::add<ORVMask>();
}

void amontillado_p14::onEnter() {
    ORVTextPage::onEnter();
    timeline = ORVTimelines::play(this, TIMELINE, "animation", true);
    auto* mask = find<ORVMask>("background/maskContainer");
    // The scene's nodes live under the mask's clipping node, so the lookups and the torch start
    // there.
    Node* clip = mask ? mask->clippingNode : nullptr;
    montresor = find(clip, "montresor");
    pupils = find(montresor, "pupils");
    arm = find(montresor, "arm");
    hand = find(montresor, "hand");
    if (pupils && arm) {
        // Both origins must be stored before pupilsY is called, as it reads them. With the arm at
        // x = 450, a hand at 400 puts the pupils 50 / 28, about 1.8 points, below their origin.
        pupilsOrigin = pupils->getPosition();
        armOrigin = arm->getPosition();
        // The rest height, as if the hand stood at the left end of its range.
        pupils->setPositionY(pupilsY(HAND_MIN_X));
    }
    if (hand) handOrigin = hand->getPosition();

    ORVLighting torch = ORVLighting::centredLamp({"background"}, 400, {0.07f, 0.12f, 0.8f, 1.1f});
    // Replaces the preset's position with the top left corner of the visible area.
    torch.position = Vec2(0, Director::getInstance()->getVisibleSize().height);
    torch.apply(clip, this, lookup);
}

void amontillado_p14::onExit() {
    ORVTextPage::onExit();
    timeline = nullptr;
}

void amontillado_p14::onTouchMoved(Touch* touch, Event*) {
    if (!montresor || !hand || !arm || !pupils) return;
    // Tested at each move, so a finger that slides off the hand stops dragging it until it is over
    // it again.
    if (!hand->getBoundingBox().containsPoint(montresor->convertTouchToNodeSpace(touch))) return;
    // A return still running would pull the parts back against the finger.
    for (Node* part : {hand, arm, pupils})
        part->stopAllActions();
    // The finger's step in Montresor's own space, which the phone scene scales down.
    const float step = montresor->convertToNodeSpace(touch->getLocation()).x -
                       montresor->convertToNodeSpace(touch->getPreviousLocation()).x;
    // A step of 9 moves the hand 3. The clamp holds it between 400 and 490 however far the finger
    // goes.
    const float x = std::clamp(hand->getPositionX() + step / HAND_SHARE, HAND_MIN_X, HAND_MAX_X);
    hand->setPosition(x, handOrigin.y);
    // Measured from the hand's rest: from 430 to 400 the arm turns 6 degrees, and beyond 430 the
    // angle is negative.
    arm->setRotation((handOrigin.x - x) / ARM_STEP);
    pupils->setPosition(pupilsOrigin.x, pupilsY(x));
}

void amontillado_p14::onTouchEnded(Touch*, Event*) {
    // Runs at the end of any touch, even one that never moved the hand.
    returnToOrigin();
}

void amontillado_p14::returnToOrigin() {
    if (!hand || !arm || !pupils) return;
    hand->runAction(EaseInOut::create(MoveTo::create(RETURN_SECONDS, handOrigin), 2));
    // Ends at the same height onEnter set, not at the height stored in pupilsOrigin.
    pupils->runAction(
        EaseInOut::create(MoveTo::create(RETURN_SECONDS, Vec2(pupilsOrigin.x, pupilsY(HAND_MIN_X))), 2));
    // A position difference taken as the angle: 0 while the arm stays where it entered.
    arm->runAction(EaseInOut::create(RotateTo::create(RETURN_SECONDS, arm->getPositionX() - armOrigin.x), 2));
}
