#pragma once
// The raven of dorado p5: a tap on it sends it from one perch to the other, flying past and
// turning back to land facing the way it came; it croaks whenever its animations say so.

#include "Pages/ORVStoryView.h"

class View_dorado_P5_crow : public ORVStoryView<View_dorado_P5_crow> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void ravenToPosition();

    bool onLeft = false;
    stage::Vec2 leftPosition;
    stage::Vec2 startPosition;
    FMOD::Sound* fxLeftToRight = nullptr;
    FMOD::Sound* fxRightToLeft = nullptr;
    std::vector<FMOD::Sound*> croaks;

private:
    void land();
};

using View_dorado_P5_crowReader = stage::ClassReader<View_dorado_P5_crow>;
