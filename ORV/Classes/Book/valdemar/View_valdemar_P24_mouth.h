#pragma once
// The tongue of the face of valdemar p24: it lolls on; a tap on it changes nothing.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_valdemar_P24_mouth : public ORVStoryView<View_valdemar_P24_mouth> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_valdemar_P24_mouthReader = stage::ClassReader<View_valdemar_P24_mouth>;
