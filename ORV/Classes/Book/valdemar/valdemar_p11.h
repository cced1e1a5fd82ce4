#pragma once
// The clock of valdemar p11: a small spiral, the minute and hour hands, the pendulum whose swing
// depends on the device, and its light pulsing with the swing; the looping spiral view below.

#include "Pages/ORVStoryPage.h"

class ORVMultiLightEffect;

class valdemar_p11 : public ORVStoryPage<valdemar_p11> {
public:
    static void registerReaders();

    void onEnter() override;

    void setLight();
    void depthUp(float dt);
    void depthDown(float dt);

    stage::Sprite* pendulum = nullptr;
    ORVMultiLightEffect* light = nullptr;
    float depth = 10;
};

using valdemar_p11Reader = stage::ClassReader<valdemar_p11>;
