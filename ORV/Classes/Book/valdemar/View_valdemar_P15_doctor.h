#pragma once
// The doctor of valdemar p15: the first touch anywhere plays his "tap" once, while "reposo" goes
// on on its own track.

#include "Pages/ORVStoryView.h"

class View_valdemar_P15_doctor : public ORVStoryView<View_valdemar_P15_doctor> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_valdemar_P15_doctorReader = stage::ClassReader<View_valdemar_P15_doctor>;
