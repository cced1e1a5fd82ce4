#pragma once
// The viscera of valdemar p25: they pulse on a second track throughout; the first tap on them
// plays their "tap" in place of the opening loop, once.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_valdemar_P25_scene : public ORVStoryView<View_valdemar_P25_scene> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_valdemar_P25_sceneReader = stage::ClassReader<View_valdemar_P25_scene>;
