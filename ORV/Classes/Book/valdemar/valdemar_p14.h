#pragma once
// The mesmeric passes of valdemar p14: the reader drags the doctor's hand; Valdemar's hand and
// eyes follow within the device's bounds, his hand turns towards the doctor's, and a looping
// sound swells while the hand moves and dies away when it rests.

#include "Pages/ORVStoryPage.h"

namespace FMOD {
class Channel;
}

class valdemar_p14 : public ORVStoryPage<valdemar_p14> {
public:
    // A cancelled touch ends the drag like a lifted finger.
    static constexpr bool TOUCH_CANCELLED = true;

    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    // Valdemar's hand towards the doctor's; kept when both are at one height.
    void setAngle();

    bool dragging = false;
    stage::Node* docHand = nullptr;
    stage::Node* eyes = nullptr;
    stage::Node* valdemarHand = nullptr;
    float volume = 0;
    float idleTime = 0;
    int32_t moveFrames = 0;
    bool moving = false;
    FMOD::Channel* channel = nullptr;
    // In the space of the page's "background".
    float docHandMinY = 0, docHandMaxY = 0, docHandMaxX = 0, docHandMinX = 0;
    float valdemarHandMinY = 0, valdemarHandMaxY = 0, eyesMaxX = 0, eyesMinX = 0;

private:
    void setVolume(float value);
};

using valdemar_p14Reader = stage::ClassReader<valdemar_p14>;
