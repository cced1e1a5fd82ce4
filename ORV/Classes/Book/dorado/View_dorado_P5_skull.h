#pragma once
// The skull of dorado p5: its wind plays on; a tap on it changes nothing.

#include "Pages/ORVStoryView.h"

class View_dorado_P5_skull : public ORVStoryView<View_dorado_P5_skull> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_dorado_P5_skullReader = stage::ClassReader<View_dorado_P5_skull>;
