#pragma once
// The base of the gesture recognisers: which gestures are on, their thresholds, the per-kind
// gesture ids and the delivery to the handler. An owner forwards its touch listener's events.

#include "stage/base/Ref.h"
#include "stage/base/Vec.h"

namespace stage {
class Event;
class Touch;
} // namespace stage

class TGestureHandler;
class TGestureTap;
class TGestureLongPress;
class TGesturePan;
class TGesturePinch;
class TGestureRotation;
class TGestureSwipe;

class TGestureRecognizer : public stage::Ref {
public:
    ~TGestureRecognizer() override = default;

    virtual bool getTapEnabled() const { return tapEnabled; }
    virtual void setTapEnabled(bool value) { tapEnabled = value; }
    virtual bool getDoubleTapEnabled() const { return doubleTapEnabled; }
    virtual void setDoubleTapEnabled(bool value) { doubleTapEnabled = value; }
    virtual bool getLongPressEnabled() const { return longPressEnabled; }
    virtual void setLongPressEnabled(bool value) { longPressEnabled = value; }
    virtual bool getPanEnabled() const { return panEnabled; }
    virtual void setPanEnabled(bool value) { panEnabled = value; }
    virtual bool getPinchEnabled() const { return pinchEnabled; }
    virtual void setPinchEnabled(bool value) { pinchEnabled = value; }
    virtual bool getRotationEnabled() const { return rotationEnabled; }
    virtual void setRotationEnabled(bool value) { rotationEnabled = value; }
    virtual bool getSwipeEnabled() const { return swipeEnabled; }
    virtual void setSwipeEnabled(bool value) { swipeEnabled = value; }
    virtual stage::Vec2 getTapFingerMoveTolerance() const { return tapFingerMoveTolerance; }
    virtual void setTapFingerMoveTolerance(const stage::Vec2& value) { tapFingerMoveTolerance = value; }
    virtual float getTapThreshold() const { return tapThreshold; }
    virtual void setTapThreshold(float value) { tapThreshold = value; }
    virtual float getDoubleTapInterval() const { return doubleTapInterval; }
    virtual void setDoubleTapInterval(float value) { doubleTapInterval = value; }
    virtual float getLongPressThreshold() const { return longPressThreshold; }
    virtual void setLongPressThreshold(float value) { longPressThreshold = value; }
    virtual bool getTapRequiresDoubleTapRecognitionToFail() const {
        return tapRequiresDoubleTapRecognitionToFail;
    }
    virtual void setTapRequiresDoubleTapRecognitionToFail(bool value) {
        tapRequiresDoubleTapRecognitionToFail = value;
    }
    // Stored and returned; no recognition step reads it.
    virtual float getRotationFingersDistanceChangeTolerance() const {
        return rotationFingersDistanceChangeTolerance;
    }
    virtual void setRotationFingersDistanceChangeTolerance(float value) {
        rotationFingersDistanceChangeTolerance = value;
    }
    virtual float getPinchFingersDistanceChangeTolerance() const {
        return pinchFingersDistanceChangeTolerance;
    }
    virtual void setPinchFingersDistanceChangeTolerance(float value) {
        pinchFingersDistanceChangeTolerance = value;
    }
    virtual float getSwipeThreshold() const { return swipeThreshold; }
    virtual void setSwipeThreshold(float value) { swipeThreshold = value; }
    virtual int getLastTapID() const { return lastTapID; }
    virtual int getLastLongPressID() const { return lastLongPressID; }
    virtual int getLastPanID() const { return lastPanID; }
    virtual int getLastPinchID() const { return lastPinchID; }
    virtual int getLastRotationID() const { return lastRotationID; }
    virtual int getLastSwipeID() const { return lastSwipeID; }
    virtual TGestureHandler* getGestureHandler() const { return gestureHandler; }
    virtual void setGestureHandler(TGestureHandler* handler) { gestureHandler = handler; }

    // The defaults: every gesture on, the thresholds below, no gesture seen yet.
    virtual bool init();
    // Forwarded from the owner's touch listener. Began returns false: the owner's own listener
    // decides whether it claims touches.
    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event) = 0;
    virtual void onTouchMoved(stage::Touch* touch, stage::Event* event) = 0;
    virtual void onTouchEnded(stage::Touch* touch, stage::Event* event) = 0;
    virtual void onTouchCancelled(stage::Touch* touch, stage::Event* event) = 0;
    // Record the gesture's id as the last of its kind and hand it to the handler.
    virtual bool fireTapEvent(TGestureTap* gesture);
    virtual bool fireLongPressEvent(TGestureLongPress* gesture);
    virtual bool firePanEvent(TGesturePan* gesture);
    virtual bool firePinchEvent(TGesturePinch* gesture);
    virtual bool fireRotationEvent(TGestureRotation* gesture);
    virtual bool fireSwipeEvent(TGestureSwipe* gesture);

    // The last id of the kind plus 1 (0 for the first gesture of the kind).
    int getNextTapID() const { return nextID(lastTapID); }
    int getNextLongPressID() const { return nextID(lastLongPressID); }
    int getNextPanID() const { return nextID(lastPanID); }
    int getNextPinchID() const { return nextID(lastPinchID); }
    int getNextRotationID() const { return nextID(lastRotationID); }
    int getNextSwipeID() const { return nextID(lastSwipeID); }

protected:
    static int nextID(int last) { return last + 1 < 0 ? 0 : last + 1; }
    // Records the gesture's id as the last of its kind and hands it to the handler.
    template <class G> bool deliver(int& lastID, G* gesture, bool (TGestureHandler::*operation)(G*));

    bool tapEnabled = true;
    bool doubleTapEnabled = true;
    bool longPressEnabled = true;
    bool panEnabled = true;
    bool pinchEnabled = true;
    bool rotationEnabled = true;
    bool swipeEnabled = true;
    stage::Vec2 tapFingerMoveTolerance = stage::Vec2(10, 10);
    float tapThreshold = 1.0f;
    float doubleTapInterval = 0.3f;
    float longPressThreshold = 1.0f;
    bool tapRequiresDoubleTapRecognitionToFail = true;
    float rotationFingersDistanceChangeTolerance = 0.5f;
    float pinchFingersDistanceChangeTolerance = 0.1f;
    float swipeThreshold = 0.3f;
    int lastTapID = -1;
    int lastLongPressID = -1;
    int lastPanID = -1;
    int lastPinchID = -1;
    int lastRotationID = -1;
    int lastSwipeID = -1;
    TGestureHandler* gestureHandler = nullptr;
};
