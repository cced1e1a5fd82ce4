/*
 * Turns the touches of up to two fingers into gestures. onTouchBegan fills the two finger slots,
 * onTouchMoved delivers pans for one finger or runs twoFingerStep for two, and onTouchEnded
 * decides between a tap and a swipe. The armed flags decide whether a timer that comes due may
 * still deliver. The pan, pinch and rotation objects are kept between move events, so a continuing
 * gesture keeps its id.
 */
#include "Gestures/TSimpleGestureRecognizer.h"

#include "Gestures/TGestureLongPress.h"
#include "Gestures/TGesturePan.h"
#include "Gestures/TGesturePinch.h"
#include "Gestures/TGestureRotation.h"
#include "Gestures/TGestureSwipe.h"
#include "Gestures/TGestureTap.h"
#include "stage/core/Clock.h"
#include "stage/core/Director.h"
#include "stage/core/Scheduler.h"
#include "stage/core/Touch.h"

#include <cfloat>
#include <cmath>

using namespace stage;

namespace {
// Taps closer than 20 points may make a double tap.
constexpr float DOUBLE_TAP_DISTANCE_SQ = 400.0f;
constexpr float DEGREES_PER_RADIAN = 57.29578f;

// The new object starts with a reference of its own; releasing it leaves the RefPtr as the only
// owner.
template <class T> RefPtr<T> newGesture(int id) {
    RefPtr<T> gesture(new T());
    gesture->release();
    gesture->setID(id);
    return gesture;
}

// Squared, so that callers can compare distances without taking a root.
float distanceSq(const Vec2& a, const Vec2& b) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}

// The signed angle from v to u about the origin, clockwise positive; 0 when too small to tell.
float angleBetween(const Vec2& u, const Vec2& v) {
    // Cross product against dot product: u = (1, 0) and v = (0, 1) give atan2(1, 0), about 1.57 or
    // a quarter turn, positive because going from up to right is clockwise when y points up.
    const float angle = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
    return std::fabs(angle) < FLT_EPSILON ? 0.0f : angle;
}
} // namespace

TSimpleGestureRecognizer* TSimpleGestureRecognizer::create() {
    return createRef<TSimpleGestureRecognizer>();
}

TSimpleGestureRecognizer::~TSimpleGestureRecognizer() {
    unscheduleTimers();
}

void TSimpleGestureRecognizer::unscheduleTimers() {
    // The destructor comes through here too, so a director that does not exist is simply skipped.
    if (Director* director = Director::existingInstance())
        director->getScheduler()->unscheduleAllForTarget(this);
}

void TSimpleGestureRecognizer::schedule(void (TSimpleGestureRecognizer::*callback)(float), float delay) {
    // The same selector on this target replaces a timer still pending.
    Director::getInstance()->getScheduler()->schedule(static_cast<SEL_SCHEDULE>(callback), this, 0.0f, 0,
                                                      delay, false);
}

// Works as a full reset as well: it cancels pending timers, drops both fingers and any gesture in
// progress, and restores the default thresholds.
bool TSimpleGestureRecognizer::init() {
    TGestureRecognizer::init();
    unscheduleTimers();
    firstTouch = nullptr;
    secondTouch = nullptr;
    pendingTap = nullptr;
    pan = nullptr;
    pinch = nullptr;
    rotation = nullptr;
    firstTouchMoved = secondTouchMoved = false;
    tapCandidate = tapArmed = longPressArmed = false;
    return true;
}

double TSimpleGestureRecognizer::getCurrentTime() const {
    return static_cast<double>(Clock::nowMicroseconds()) / 1e6;
}

bool TSimpleGestureRecognizer::isFirst(const Touch* touch) const {
    return firstTouch && touch->getID() == firstTouch->getID();
}

bool TSimpleGestureRecognizer::isSecond(const Touch* touch) const {
    return secondTouch && touch->getID() == secondTouch->getID();
}

bool TSimpleGestureRecognizer::onTouchBegan(Touch* touch, Event*) {
    const Vec2 location = touch->getLocation();
    // A finger takes the first free slot, and a third finger is ignored. If the first finger lifts
    // while the second stays down, the next finger to land becomes the first.
    if (!firstTouch) {
        firstTouch = touch;
        firstTouchReference = firstTouchPrevious = firstTouchCurrent = location;
        firstTouchMoved = false;
        firstTouchStartTime = firstTouchEndTime = getCurrentTime();
        tapCandidate = true;
        longPressArmed = false;
        // With another finger already down, no long press is started for this one.
        if (longPressEnabled && !secondTouch) {
            schedule(&TSimpleGestureRecognizer::onLongPressActivate, longPressThreshold);
            longPressArmed = true;
        }
    } else if (!secondTouch) {
        secondTouch = touch;
        secondTouchReference = secondTouchPrevious = secondTouchCurrent = location;
        secondTouchMoved = false;
    }
    return false;
}

void TSimpleGestureRecognizer::onTouchMoved(Touch* touch, Event*) {
    if (isFirst(touch)) {
        firstTouchMoved = true;
        firstTouchPrevious = firstTouchCurrent;
        firstTouchCurrent = touch->getLocation();
        if ((tapEnabled || doubleTapEnabled) && tapCandidate) {
            // Each move event on its own, not the distance from the touch-down.
            const Vec2 step = touch->getLocation() - touch->getPreviousLocation();
            // With the default tolerance of 10, several steps of 9 points in a row keep the tap
            // possible, while a single step of 11 rules it out for the rest of the touch.
            if (std::fabs(step.x) > tapFingerMoveTolerance.x || std::fabs(step.y) > tapFingerMoveTolerance.y)
                tapCandidate = false;
        }
        // A pan has no minimum distance: it starts with the first move event and pauses while a
        // second finger is down. Reusing the object keeps one id until the first finger lifts.
        if (panEnabled && !secondTouch) {
            if (!pan) pan = newGesture<TGesturePan>(getNextPanID());
            pan->setLocation(firstTouchCurrent);
            pan->setTranslation(firstTouchCurrent - firstTouchPrevious);
            firePanEvent(pan.get());
        }
    } else if (isSecond(touch)) {
        secondTouchMoved = true;
        secondTouchPrevious = secondTouchCurrent;
        secondTouchCurrent = touch->getLocation();
    }
    // Both fingers must have moved since they landed; a finger resting still holds back pinch and
    // rotation.
    if (firstTouch && secondTouch && firstTouchMoved && secondTouchMoved) twoFingerStep();
}

void TSimpleGestureRecognizer::twoFingerStep() {
    // Both distances are squared, hence the roots taken below.
    const float dRef = distanceSq(firstTouchReference, secondTouchReference);
    const float dCur = distanceSq(firstTouchCurrent, secondTouchCurrent);
    // Fingers on one point give no finite scale or angle.
    const bool measurable = dRef > 0.0f && dCur > 0.0f;
    // The tolerance is tested on the reference distance over the current one, the inverse of the
    // delivered scale. Fingers going from 100 to 125 points apart give 0.8, which is 0.2 away from
    // 1 and over the default 0.1, so a scale of 1.25 is delivered.
    if (measurable && pinchEnabled &&
        std::fabs(std::sqrt(dRef / dCur) - 1.0f) > pinchFingersDistanceChangeTolerance) {
        const Vec2 centre =
            pinch ? pinch->getLocation() : firstTouchReference.getMidpoint(secondTouchReference);
        if (!pinch) pinch = newGesture<TGesturePinch>(getNextPinchID());
        pinch->setLocation(centre);
        pinch->setScale(std::sqrt(dCur / dRef));
        firePinchEvent(pinch.get());
    }
    firstTouchReference = firstTouchCurrent;
    if (measurable && rotationEnabled) {
        // The pivot is the midpoint at the first rotation event and is then read back from the
        // gesture, so it stays put while the fingers move.
        const Vec2 centre =
            rotation ? rotation->getLocation() : firstTouchReference.getMidpoint(secondTouchReference);
        const float a1 = angleBetween(firstTouchCurrent - centre, firstTouchReference - centre);
        const float a2 = angleBetween(secondTouchCurrent - centre, secondTouchReference - centre);
        if (!rotation) rotation = newGesture<TGestureRotation>(getNextRotationID());
        rotation->setLocation(centre);
        rotation->setRotation((std::fabs(a1) > std::fabs(a2) ? a1 : a2) * DEGREES_PER_RADIAN);
        fireRotationEvent(rotation.get());
    }
}

void TSimpleGestureRecognizer::onTouchEnded(Touch* touch, Event*) {
    const bool first = isFirst(touch);
    const bool second = isSecond(touch);
    if (first) {
        // A first finger lifted while the second is still down makes neither a tap nor a swipe.
        if (!secondTouch) {
            // The timer itself keeps running; clearing the flag makes onLongPressActivate return
            // without delivering.
            longPressArmed = false;
            firstTouchCurrent = touch->getLocation();
            firstTouchEndTime = getCurrentTime();
            const float duration = static_cast<float>(firstTouchEndTime - firstTouchStartTime);
            // A touch that still counts as a tap candidate never becomes a swipe, even if tapRule
            // then finds it too long. With the defaults, a 0.2 second touch with one step of 15
            // points is a swipe; at 0.5 seconds it is nothing.
            if ((tapEnabled || doubleTapEnabled) && tapCandidate) {
                tapRule();
            } else if (swipeEnabled && duration < swipeThreshold) {
                RefPtr<TGestureSwipe> swipe = newGesture<TGestureSwipe>(getNextSwipeID());
                swipe->setLocation(firstTouchReference);
                swipe->setEndLocation(firstTouchCurrent);
                swipe->setDuration(duration);
                fireSwipeEvent(swipe.get());
            }
        }
        firstTouch = nullptr;
        pan = nullptr;
    } else if (second) {
        secondTouch = nullptr;
    }
    // Either finger lifting ends the two-finger gestures, so the next pinch or rotation starts
    // with a new id and a new centre.
    if (first || second) {
        pinch = nullptr;
        rotation = nullptr;
    }
}

// Decides whether a finished touch is a single tap, the second half of a double tap, or too long
// to be either. The tap waiting for a partner is taken out first, so a touch that is too long also
// ends that wait.
void TSimpleGestureRecognizer::tapRule() {
    RefPtr<TGestureTap> old = pendingTap;
    const double oldTime = pendingTapTime;
    pendingTap = nullptr;
    if (!(firstTouchEndTime - firstTouchStartTime < tapThreshold)) return;

    RefPtr<TGestureTap> tap = newGesture<TGestureTap>(getNextTapID());
    tap->setLocation(firstTouchReference);
    tap->setNumClicks(1);
    // The gap runs from the end of the earlier tap to the start of this one. A tap ending at 5.0 s
    // and another starting at 5.2 s, 15 points away, pair up: 0.2 is under 0.3 and 225 is under
    // 400.
    const bool isDouble = doubleTapEnabled && old && firstTouchStartTime - oldTime < doubleTapInterval &&
                          distanceSq(old->getLocation(), firstTouchReference) < DOUBLE_TAP_DISTANCE_SQ;

    bool now = false;
    if (tapEnabled) {
        if (isDouble) {
            // When a single tap must wait for the double tap to fail, the second touch delivers
            // only the double tap. Otherwise it delivers a single tap first and then the double
            // one, with the next id.
            now = !tapRequiresDoubleTapRecognitionToFail;
        } else if (!doubleTapEnabled || !tapRequiresDoubleTapRecognitionToFail) {
            now = true;
        } else {
            // Delivery waits for the double-tap interval; onTapActivate then sends the tap stored
            // in pendingTap at the end of this method.
            schedule(&TSimpleGestureRecognizer::onTapActivate, doubleTapInterval);
            tapArmed = true;
        }
    }
    if (now) {
        tapArmed = false;
        fireTapEvent(tap.get());
    }
    if (isDouble) {
        // Disarmed so that a timer still waiting from the first tap delivers nothing more.
        tapArmed = false;
        RefPtr<TGestureTap> twice = newGesture<TGestureTap>(getNextTapID());
        twice->setLocation(tap->getLocation());
        twice->setNumClicks(2);
        fireTapEvent(twice.get());
    }
    // A double tap is not stored, so a third quick tap starts a new sequence instead of pairing
    // with the second.
    if (doubleTapEnabled && !isDouble) {
        pendingTap = tap;
        pendingTapTime = firstTouchEndTime;
    }
}

// If the first finger is cancelled, its long-press timer may still come due, but it finds no first
// touch and returns.
void TSimpleGestureRecognizer::onTouchCancelled(Touch* touch, Event*) {
    if (isFirst(touch))
        firstTouch = nullptr;
    else if (isSecond(touch))
        secondTouch = nullptr;
}

void TSimpleGestureRecognizer::onTapActivate(float) {
    // The pending tap stays pending: a later tap may still pair with it.
    if (tapArmed && pendingTap) fireTapEvent(pendingTap.get());
}

void TSimpleGestureRecognizer::onLongPressActivate(float) {
    // Any move event at all rules out the long press, which is stricter than the tap's tolerance.
    if (!longPressArmed || !firstTouch || firstTouchMoved) return;
    RefPtr<TGestureLongPress> press = newGesture<TGestureLongPress>(getNextLongPressID());
    press->setLocation(firstTouchReference);
    press->setThreshold(longPressThreshold);
    fireLongPressEvent(press.get());
}
