#pragma once
// The recognition rules over up to two fingers: taps (single and double, a single one deferred
// until no second tap can follow), long presses, pans, pinches, rotations and swipes. Times come
// from the engine's clock; the long press and the deferred tap are one-shot scheduler timers.

#include "Gestures/TGestureRecognizer.h"
#include "stage/base/Ref.h"
#include "stage/base/Vec.h"

namespace stage {
class Touch;
}

class TSimpleGestureRecognizer : public TGestureRecognizer {
public:
    // Created with init() already run.
    static TSimpleGestureRecognizer* create();
    // Cancels its timers, so none comes after it is gone.
    ~TSimpleGestureRecognizer() override;

    bool init() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    // Lets go of the finger; nothing is delivered and no timer cancelled.
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    void onLongPressActivate(float dt);
    void onTapActivate(float dt);
    // Seconds of the engine's clock.
    double getCurrentTime() const;

protected:
    stage::RefPtr<stage::Touch> firstTouch;
    stage::Vec2 firstTouchReference;
    stage::Vec2 firstTouchPrevious;
    stage::Vec2 firstTouchCurrent;
    bool firstTouchMoved = false;
    double firstTouchStartTime = 0.0;
    double firstTouchEndTime = 0.0;
    stage::RefPtr<stage::Touch> secondTouch;
    stage::Vec2 secondTouchReference;
    stage::Vec2 secondTouchPrevious;
    stage::Vec2 secondTouchCurrent;
    bool secondTouchMoved = false;
    stage::RefPtr<TGestureTap> pendingTap;
    bool tapCandidate = false;
    double pendingTapTime = 0.0;
    bool tapArmed = false;
    bool longPressArmed = false;
    stage::RefPtr<TGesturePan> pan;
    stage::RefPtr<TGesturePinch> pinch;
    stage::RefPtr<TGestureRotation> rotation;

private:
    bool isFirst(const stage::Touch* touch) const;
    bool isSecond(const stage::Touch* touch) const;
    void twoFingerStep();
    void tapRule();
    void schedule(void (TSimpleGestureRecognizer::*callback)(float), float delay);
    void unscheduleTimers();
};
