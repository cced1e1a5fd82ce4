#pragma once
// Fortunato in the dark of amontillado p20: grey and trembling in his setup pose until the first
// touch anywhere on the screen, which makes him step forward with a vibration, once a visit.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_amontillado_P20_fortunato : public ORVStoryView<View_amontillado_P20_fortunato> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_amontillado_P20_fortunatoReader = stage::ClassReader<View_amontillado_P20_fortunato>;
