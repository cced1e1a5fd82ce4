/*
 * A callback interface with one operation per gesture kind. The bool an operation returns travels
 * back through the recogniser's fire method.
 */
#pragma once
// Receives the gestures a recogniser delivers; every operation does nothing by default.

class TGestureTap;
class TGestureLongPress;
class TGesturePan;
class TGesturePinch;
class TGestureRotation;
class TGestureSwipe;

class TGestureHandler {
public:
    virtual bool onGestureTap(TGestureTap*) { return false; }
    virtual bool onGestureLongPress(TGestureLongPress*) { return false; }
    virtual bool onGesturePan(TGesturePan*) { return false; }
    virtual bool onGesturePinch(TGesturePinch*) { return false; }
    virtual bool onGestureRotation(TGestureRotation*) { return false; }
    virtual bool onGestureSwipe(TGestureSwipe*) { return false; }

protected:
    // Protected and not virtual, so a handler cannot be deleted through this type.
    ~TGestureHandler() = default;
};
