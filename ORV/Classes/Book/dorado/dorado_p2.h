#pragma once
// The rider between day and night: every touch, at most one each half second, fades the day
// background in or out while the rider changes his skin, with the sound of the change.

#include "Pages/ORVStoryPage.h"

class dorado_p2 : public ORVStoryPage<dorado_p2> {
public:
    static void registerReaders();

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    stage::Node* dayBackground = nullptr;
    bool fadeInNext = true;
    bool canAnimate = true;
};

using dorado_p2Reader = stage::ClassReader<dorado_p2>;
