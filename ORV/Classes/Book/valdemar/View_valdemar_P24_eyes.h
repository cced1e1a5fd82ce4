#pragma once
// The eyes of the face of valdemar p24: they roll on; a tap on them changes nothing.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_valdemar_P24_eyes : public ORVStoryView<View_valdemar_P24_eyes> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_valdemar_P24_eyesReader = stage::ClassReader<View_valdemar_P24_eyes>;
