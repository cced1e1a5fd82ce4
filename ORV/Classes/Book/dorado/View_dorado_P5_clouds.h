#pragma once
// The clouds of dorado p5 (the custom property names the skeleton): they stand still on their
// drift's first frame until the first touch, anywhere, lets them drift once, with their sound.

#include "Pages/ORVStoryView.h"

class View_dorado_P5_clouds : public ORVStoryView<View_dorado_P5_clouds> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    skeleton::TrackEntry* entry = nullptr;
    FMOD::Sound* fx = nullptr;
};

using View_dorado_P5_cloudsReader = stage::ClassReader<View_dorado_P5_clouds>;
