#pragma once
// The breathing lungs of valdemar p8: they loop; a tap changes nothing.

#include "Pages/ORVStoryView.h"

class View_valdemar_P8_lung : public ORVStoryView<View_valdemar_P8_lung> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_valdemar_P8_lungReader = stage::ClassReader<View_valdemar_P8_lung>;
