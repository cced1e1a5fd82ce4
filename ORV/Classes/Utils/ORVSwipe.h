#pragma once
// The horizontal swipe detector shared by every page's controls.

namespace stage {
class Event;
class Touch;
} // namespace stage

class ORVSwipe {
public:
    static ORVSwipe* sharedORVSwipe();

    // Always true.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    void onTouchMoved(stage::Touch* touch, stage::Event* event);
    // A quick (under 500 ms) move over 40% (tablet) or 50% (phone) of the visible width turns the
    // current page: leftwards forward, rightwards back. Only the last move counts.
    void onTouchEnded(stage::Touch* touch, stage::Event* event);

    double startX = 0.0;
    double lastX = 0.0;
    double startTime = 0.0;

private:
    ORVSwipe() = default;
    static ORVSwipe* m_mySingleton;
};
