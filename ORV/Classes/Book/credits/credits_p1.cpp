/*
 * Sends the credits text up the screen and lets a finger take it over. On entry the text moves
 * into the holder textPH, which the shared ORVScroll drags and animateCredits lifts with an
 * action. A touch stops that action and feeds the scroller; the lift only sets settling, and
 * update waits until the holder has almost stopped before it starts the rise again. Apart from
 * this, the pendulum's pulse steps the light's depth up and down.
 */
#include "Book/credits/credits_p1.h"

#include "Lighting/ORVMultiLightEffect.h"
#include "Managers/ORVAudioManager.h"
#include "Managers/ORVManager.h"
#include "Pages/ORVPendulum.h"
#include "Utils/ORVScroll.h"
#include "stage/actions/ActionEase.h"
#include "stage/actions/ActionInstant.h"
#include "stage/core/Director.h"
#include "stage/nodes/Sprite.h"

using namespace stage;

void credits_p1::onEnter() {
    ORVTextPage::onEnter();
    const Size visible = Director::getInstance()->getVisibleSize();
    // With a visible height of 768 the range runs from minY = -576 to maxY = 1536. Both must be
    // set before the holder is placed and the scroller gets its limits.
    maxY = (visible.height / 2) * 4;
    minY = -(visible.height / 2) * 1.5f;
    duration = 25;
    textPH = find("textPH");
    if (textPH) {
        textPH->setAnchorPoint(Vec2(0.5f, 0.5f));
        textPH->setContentSize(visible);
        textPH->setPosition(visible.width / 2, minY);
        lastY = textPH->getPositionY();
        // Centred on the holder, so it starts below the screen.
        if (text) {
            text->removeFromParent();
            textPH->addChild(text);
        }
        ORVScroll::sharedORVScroll()->initScroll(0, 0, minY, maxY, 1, textPH);
        animateCredits();
    }

    // Half a swing long: the light rises and sinks back in the middle of every half swing.
    runAction(
        ORVPendulum::pulse([this] { schedule(scheduleSelector(&credits_p1::depthUp), 0.01f, 10, 0); },
                           [this] { schedule(scheduleSelector(&credits_p1::depthDown), 0.01f, 10, 0); }));
    pendulum = find("background/pendulum");
    if (pendulum)
        pendulum->runAction(ORVPendulum::swing([this] { ORVPendulum::play(fxLeftToRight); },
                                               [this] { ORVPendulum::play(fxRightToLeft); }));
    setLight();
    ORVPendulum::loadSounds(fxLeftToRight, fxRightToLeft);
}

void credits_p1::setLight() {
    light = ORVPendulum::lamp(depth).apply(this, this, lookup);
}

void credits_p1::depthUp(float) {
    depth += 3;
    // The pulse runs whether or not a lamp was made, so depth is kept up to date and the light is
    // optional. Each step down undoes one step up: depth comes back to 10 only if both run equally
    // often.
    if (light) light->setDepth(depth);
}

void credits_p1::depthDown(float) {
    depth -= 3;
    if (light) light->setDepth(depth);
}

// The time left follows from the height: with maxY 1536, a start at -576 takes 34.4 s and one at
// 768 takes 12.5 s. A holder dragged past maxY would give a negative time, hence the floor of
// zero.
void credits_p1::animateCredits() {
    if (!textPH) return;
    const float y = textPH->getPositionY();
    // The same average speed wherever it starts: maxY every 25 s.
    const float time = std::max(0.0f, duration - (y / maxY) * duration);
    textPH->runAction(
        Sequence::create(EaseIn::create(MoveTo::create(time, Vec2(textPH->getPositionX(), maxY)), 2)));
}

void credits_p1::update(float dt) {
    ORVPage::update(dt);
    if (settling && textPH) {
        const float d = lastY - textPH->getPositionY();
        if (d > -2 && d < 2) {
            // Cleared before the restart, so one lift starts one rise and not a new one each
            // frame.
            settling = false;
            animateCredits();
        }
        lastY = textPH->getPositionY();
    }
    ORVScroll::sharedORVScroll()->update(dt);
}

bool credits_p1::onTouchBegan(Touch* touch, Event* event) {
    settling = false;
    // The rise must stop here, or its action and the drag would both set the holder's position.
    if (textPH) textPH->stopAllActions();
    ORVScroll::sharedORVScroll()->onTouchBegan(touch, event);
    return true;
}

void credits_p1::onTouchMoved(Touch* touch, Event* event) {
    ORVScroll::sharedORVScroll()->onTouchMoved(touch, event);
}

void credits_p1::onTouchEnded(Touch* touch, Event* event) {
    settling = true;
    ORVScroll::sharedORVScroll()->onTouchEnded(touch, event);
}

void credits_p1::onTouchCancelled(Touch* touch, Event* event) {
    onTouchEnded(touch, event);
}
