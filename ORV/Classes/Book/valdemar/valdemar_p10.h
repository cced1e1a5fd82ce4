#pragma once
// The mesmerist's pendulum of valdemar p10: it swings in the figure's hand trailing additive
// afterimages, under a light that sits on its bob and pulses with the swing; the layers follow
// the finger.

#include "Pages/ORVStoryPage.h"

class ORVMultiLightEffect;

class valdemar_p10 : public ORVStoryPage<valdemar_p10> {
public:
    static void registerReaders();

    void onEnter() override;
    void update(float dt) override;

    void setLight();
    void depthUp(float dt);
    void depthDown(float dt);
    // One afterimage of the pendulum as it is now.
    void addPendulumSprite(float dt);

    stage::Node* pageHolder = nullptr;
    stage::Node* valdemarNode = nullptr;
    stage::Node* arm = nullptr;
    stage::Sprite* pendulum = nullptr;
    ORVMultiLightEffect* light = nullptr;
    float depth = 10;
};

using valdemar_p10Reader = stage::ClassReader<valdemar_p10>;
