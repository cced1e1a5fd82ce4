#pragma once
// A picture view dragged about the screen with one finger and turned with two, with a looping
// sound heard only while it is dragged; swiping is off while a finger holds it. Two such views
// named "imagen1" and "imagen2" under one parent work as a pair.

#include "Gestures/TGestureHandler.h"
#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

namespace FMOD {
class Channel;
}
namespace stage {
class Event;
class EventListenerTouchOneByOne;
class Touch;
} // namespace stage
class ORVManager;
class TSimpleGestureRecognizer;

class prefab_gestures : public stage::Node, public TGestureHandler {
public:
    static prefab_gestures* create();
    ~prefab_gestures() override;

    void onEnter() override;
    bool init() override;
    bool onGestureLongPress(TGestureLongPress*) override { return false; }
    bool onGesturePan(TGesturePan*) override { return false; }
    bool onGesturePinch(TGesturePinch*) override { return false; }
    // Turns the view with the gesture, without a jump when the gesture's angle jumps.
    bool onGestureRotation(TGestureRotation* rotation) override;
    bool onGestureSwipe(TGestureSwipe*) override { return false; }

    // Claims every touch; one inside the picture holds the view.
    virtual bool TouchBegan(stage::Touch* touch, stage::Event* event);
    virtual void TouchMoved(stage::Touch* touch, stage::Event* event);
    virtual void TouchEnded(stage::Touch* touch, stage::Event* event);
    virtual void TouchCancelled(stage::Touch* touch, stage::Event* event);

    void initGestureRecognizer();

    stage::EventListenerTouchOneByOne* touchListener = nullptr;
    ORVManager* pageManager = nullptr;
    int touchCount = 0;
    int firstImageTouchCount = 0;
    int secondImageTouchCount = 0;
    bool touched = false;
    bool firstImageTouched = false;
    bool secondImageTouched = false;
    bool paired = false;
    bool firstImageReleaseAllowed = false;
    prefab_gestures* firstImage = nullptr;
    prefab_gestures* secondImage = nullptr;
    float rotationOffset = 0.0f;
    FMOD::Channel* soundChannel = nullptr;
    TSimpleGestureRecognizer* recognizer = nullptr;

    // Shared by every view: the last rotation gesture seen and the view's angle when it began.
    static int seenRotationGestureID;
    static float rotationBase;

private:
    // Whether the touch lies in the picture (the first child's box, in the view's space).
    bool isInside(const stage::Touch* touch) const;
    void setSoundVolume(float volume);
};

using prefab_gesturesReader = stage::ClassReader<prefab_gestures>;
