#pragma once
// The caped figure of alone p5: two idle skeletons, the cape over the other; a tap on the cape
// does nothing visible.

#include "Pages/ORVStoryView.h"

class View_alone_P5_cape : public ORVStoryView<View_alone_P5_cape> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_alone_P5_capeReader = stage::ClassReader<View_alone_P5_cape>;
