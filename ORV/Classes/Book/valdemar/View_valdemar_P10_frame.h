#pragma once
// The dark frame of valdemar p10: it loops; a tap changes nothing.

#include "Pages/ORVStoryView.h"

class View_valdemar_P10_frame : public ORVStoryView<View_valdemar_P10_frame> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_valdemar_P10_frameReader = stage::ClassReader<View_valdemar_P10_frame>;
