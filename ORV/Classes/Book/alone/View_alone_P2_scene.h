#pragma once
// The graveyard of alone p2: five skeletons frozen on their first frame until the first touch
// that reaches the view, wherever it lands, raises them all once.

#include "Pages/ORVStoryView.h"

class View_alone_P2_scene : public ORVStoryView<View_alone_P2_scene> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    std::vector<skeleton::SkeletonAnimation*> spines;
    FMOD::Sound* fx = nullptr;
};

using View_alone_P2_sceneReader = stage::ClassReader<View_alone_P2_scene>;
