#pragma once
// The circles of valdemar p10: a new circle skeleton every 0.7 to 0.9 s (the interval drawn once
// per entry), turned at random, played at half speed and taken away 3.9 s later.

#include "Pages/ORVStoryView.h"

class View_valdemar_P10_circle : public ORVStoryView<View_valdemar_P10_circle> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // Adds one circle; the scheduler's argument is not used.
    void addSpine(float dt);
};

using View_valdemar_P10_circleReader = stage::ClassReader<View_valdemar_P10_circle>;
