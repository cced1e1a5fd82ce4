/*
 * Sets the recognition defaults and passes finished gestures to the handler. The fire methods
 * differ only in the id counter and the handler operation they give to deliver, which does the
 * work for them.
 */
#include "Gestures/TGestureRecognizer.h"

#include "Gestures/TGestureHandler.h"
#include "Gestures/TGestureLongPress.h"
#include "Gestures/TGesturePan.h"
#include "Gestures/TGesturePinch.h"
#include "Gestures/TGestureRotation.h"
#include "Gestures/TGestureSwipe.h"
#include "Gestures/TGestureTap.h"

// The id is stored before the handler is looked at, so numbering advances even when no handler is
// set. In that case the result is false.
template <class G>
bool TGestureRecognizer::deliver(int& lastID, G* gesture, bool (TGestureHandler::*operation)(G*)) {
    lastID = gesture->getID();
    return gestureHandler && (gestureHandler->*operation)(gesture);
}

// Puts back the defaults over whatever the setters changed, but leaves the gesture handler as it
// is.
bool TGestureRecognizer::init() {
    tapEnabled = true;
    doubleTapEnabled = true;
    longPressEnabled = true;
    panEnabled = true;
    pinchEnabled = true;
    rotationEnabled = true;
    swipeEnabled = true;
    tapFingerMoveTolerance = stage::Vec2(10, 10);
    tapThreshold = 1.0f;
    doubleTapInterval = 0.3f;
    longPressThreshold = 1.0f;
    tapRequiresDoubleTapRecognitionToFail = true;
    rotationFingersDistanceChangeTolerance = 0.5f;
    pinchFingersDistanceChangeTolerance = 0.1f;
    swipeThreshold = 0.3f;
    // With -1 as the last id, the next gesture of the kind gets 0.
    lastTapID = -1;
    lastLongPressID = -1;
    lastPanID = -1;
    lastPinchID = -1;
    lastRotationID = -1;
    lastSwipeID = -1;
    return true;
}

// Single and double taps share this counter and operation; the handler tells them apart by the
// number of clicks.
bool TGestureRecognizer::fireTapEvent(TGestureTap* gesture) {
    return deliver(lastTapID, gesture, &TGestureHandler::onGestureTap);
}

bool TGestureRecognizer::fireLongPressEvent(TGestureLongPress* gesture) {
    return deliver(lastLongPressID, gesture, &TGestureHandler::onGestureLongPress);
}

bool TGestureRecognizer::firePanEvent(TGesturePan* gesture) {
    return deliver(lastPanID, gesture, &TGestureHandler::onGesturePan);
}

bool TGestureRecognizer::firePinchEvent(TGesturePinch* gesture) {
    return deliver(lastPinchID, gesture, &TGestureHandler::onGesturePinch);
}

bool TGestureRecognizer::fireRotationEvent(TGestureRotation* gesture) {
    return deliver(lastRotationID, gesture, &TGestureHandler::onGestureRotation);
}

bool TGestureRecognizer::fireSwipeEvent(TGestureSwipe* gesture) {
    return deliver(lastSwipeID, gesture, &TGestureHandler::onGestureSwipe);
}
