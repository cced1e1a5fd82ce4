#pragma once
// The spiral of valdemar p11: it loops; a tap changes nothing.

#include "Pages/ORVStoryView.h"

class View_valdemar_P11_spiral : public ORVStoryView<View_valdemar_P11_spiral> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_valdemar_P11_spiralReader = stage::ClassReader<View_valdemar_P11_spiral>;
