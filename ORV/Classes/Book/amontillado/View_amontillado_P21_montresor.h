#pragma once
// The last brick of amontillado p21: Montresor and Fortunato on two tracks of one skeleton; the
// first tap on it makes Montresor laugh and hold his last pose while Fortunato moves on.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_amontillado_P21_montresor : public ORVStoryView<View_amontillado_P21_montresor> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    FMOD::Sound* fx = nullptr;
};

using View_amontillado_P21_montresorReader = stage::ClassReader<View_amontillado_P21_montresor>;
