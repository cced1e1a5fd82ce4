#pragma once
// The caped knight of dorado p5: his cape blows on; a tap on him changes nothing.

#include "Pages/ORVStoryView.h"

class View_dorado_P5_warrior : public ORVStoryView<View_dorado_P5_warrior> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_dorado_P5_warriorReader = stage::ClassReader<View_dorado_P5_warrior>;
