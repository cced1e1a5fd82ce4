#pragma once
// Fortunato on amontillado p4, idling in front of his wine; taps change nothing.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_amontillado_P4_fortunato : public ORVStoryView<View_amontillado_P4_fortunato> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_amontillado_P4_fortunatoReader = stage::ClassReader<View_amontillado_P4_fortunato>;
