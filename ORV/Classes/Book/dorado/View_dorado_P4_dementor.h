#pragma once
// A shadow of dorado p4 (the custom property names its skeleton): faint until the page's first
// touch, anywhere, makes it appear; then it rests.

#include "Pages/ORVStoryView.h"

class View_dorado_P4_dementor : public ORVStoryView<View_dorado_P4_dementor> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
};

using View_dorado_P4_dementorReader = stage::ClassReader<View_dorado_P4_dementor>;
