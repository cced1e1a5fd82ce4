#pragma once
// The waterfall of alone: a frog that croaks when tapped, a bottle that the finger drags and that
// drifts back when let go, followed by a pair of eyes, and a misted window to wipe.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

namespace FMOD {
class Sound;
}

class alone_p3 : public ORVStoryPage<alone_p3> {
public:
    static constexpr bool TOUCH_CANCELLED = true;
    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    stage::RefPtr<stage::Timeline> timeline;
    bool canAnimate = true;
    bool isDragging = false;
    stage::Node* pageHolder = nullptr;
    stage::Node* frogRect = nullptr;
    stage::Node* bottle = nullptr;
    stage::Node* pupils = nullptr;
    stage::Node* bottleRect = nullptr;
    stage::Node* playground = nullptr;
    float pupilsStartX = 0;
    float bottleStartX = 0;
    int dragCount = 0;
    FMOD::Sound* fx = nullptr;
};

using alone_p3Reader = stage::ClassReader<alone_p3>;
