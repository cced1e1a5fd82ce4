#pragma once
// The reader's page controls on every page scene: forward, back and menu buttons from their own
// scene file, and the swipe anywhere on the screen. Both ask the current page to act.

#include "stage/nodes/Layer.h"

namespace stage {
class Button;
}

class ORVPage;

class ORVPageControls : public stage::Layer {
public:
    ORVPageControls() = default;
    static ORVPageControls* create();
    bool init() override;
    void createButtons();
    void setCanSwipe(bool can) { canSwipe = can; }

    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;

    bool canSwipe = false;
    stage::Button* leftButton = nullptr;
    stage::Button* rightButton = nullptr;
    stage::Button* menuButton = nullptr;
    ORVPage* targetPage = nullptr;
};
