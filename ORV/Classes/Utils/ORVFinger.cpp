/*
 * Repeats a hand animation by letting the last action of each sequence start the next one.
 * Entering picks the hand and starts the first round, and a counter of finished rounds triggers
 * the page turn once.
 */
#include "Utils/ORVFinger.h"

#include "Managers/ORVManager.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/actions/ActionInterval.h"
#include "stage/base/Log.h"

using namespace stage;

ORVFinger* ORVFinger::create() {
    return createRef<ORVFinger>();
}

void ORVFinger::onEnter() {
    Node::onEnter();
    if (getChildren().empty()) {
        log("ORVFinger '%s': no hand (the first child); no hint", getName().c_str());
        return;
    }
    hand = getChildren()[0];
    animate();
}

void ORVFinger::animate() {
    if (!hand) return;
    const Vec2 start = hand->getPosition();
    // One round lasts 5 + 3 × 0.5 = 6.5 s, so the third ends after about 19.5 s.
    hand->runAction(Sequence::create(
        DelayTime::create(WAIT), Spawn::create(FadeIn::create(STEP), ScaleTo::create(STEP, 1.0f)),
        EaseInOut::create(MoveTo::create(STEP, Vec2(start.x - SWEEP, start.y)), 2),
        Spawn::create(FadeOut::create(STEP), ScaleTo::create(STEP, 1.2f)), CallFunc::create([this] {
            // Undoes the sweep while the hand is faded out; animate() reads the position again, so
            // without this each round would start 900 further left.
            hand->setPosition(hand->getPositionX() + SWEEP, hand->getPositionY());
            animate();
            // Equality only: a refused turn is not tried again.
            if (++sweepCount == TURN_AFTER) ORVManager::sharedORVManager()->turnForwardPage();
        })));
}
