#pragma once
// The credits rising over the screen beside a swinging pendulum, lit by a light whose depth
// pulses in the middle of each swing. A finger stops the credits and drags them; they rise
// again once its glide has settled.

#include "Pages/ORVStoryPage.h"

namespace FMOD {
class Sound;
}
class ORVMultiLightEffect;

class credits_p1 : public ORVStoryPage<credits_p1> {
public:
    static constexpr bool TOUCH_CANCELLED = true;

    void onEnter() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    // Ends the touch as a lift does, so the credits rise again.
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    // Starts (or restarts) the rise from where the credits stand.
    void animateCredits();
    void setLight();
    void depthUp(float dt);
    void depthDown(float dt);

    stage::Node* textPH = nullptr;
    float lastY = 0;
    float duration = 25;
    float maxY = 0;
    float minY = 0;
    bool settling = false;
    stage::Node* pendulum = nullptr;
    // Held by the pendulum it lights; null without one.
    ORVMultiLightEffect* light = nullptr;
    float depth = 10;
    FMOD::Sound* fxLeftToRight = nullptr;
    FMOD::Sound* fxRightToLeft = nullptr;
};

using credits_p1Reader = stage::ClassReader<credits_p1>;
