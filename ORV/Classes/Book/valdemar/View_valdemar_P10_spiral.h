#pragma once
// A spiral for valdemar p10, blended with what lies below it (its colour times the colour below,
// plus the colour below times its alpha); it loops and a tap changes nothing. No page of the book
// registers it.

#include "Pages/ORVStoryView.h"

class View_valdemar_P10_spiral : public ORVStoryView<View_valdemar_P10_spiral> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_valdemar_P10_spiralReader = stage::ClassReader<View_valdemar_P10_spiral>;
