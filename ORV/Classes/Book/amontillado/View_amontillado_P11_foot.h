#pragma once
// The snake of amontillado p11: still in its setup pose until a tap makes it rear up with a
// hiss; it keeps its last pose, and the next tap starts it again from the beginning.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_amontillado_P11_foot : public ORVStoryView<View_amontillado_P11_foot> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    FMOD::Sound* fx = nullptr;
};

using View_amontillado_P11_footReader = stage::ClassReader<View_amontillado_P11_foot>;
