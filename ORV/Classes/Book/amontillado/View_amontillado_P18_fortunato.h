#pragma once
// The chained Fortunato of amontillado p18 over his shadow: the chains clink with every idle
// loop; a tap on him makes both skeletons jerk, and he can be tapped again once the idle that
// follows has come round once.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_amontillado_P18_fortunato : public ORVStoryView<View_amontillado_P18_fortunato> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    skeleton::SkeletonAnimation* shadow = nullptr;
    FMOD::Sound* fx = nullptr;

private:
    static void playChains();
};

using View_amontillado_P18_fortunatoReader = stage::ClassReader<View_amontillado_P18_fortunato>;
