#pragma once
// The cloud of alone p5: the first tap on it makes it appear, with its sound, once a visit.

#include "Pages/ORVStoryView.h"

class View_alone_P5_cloud : public ORVStoryView<View_alone_P5_cloud> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    FMOD::Sound* fx = nullptr;
};

using View_alone_P5_cloudReader = stage::ClassReader<View_alone_P5_cloud>;
