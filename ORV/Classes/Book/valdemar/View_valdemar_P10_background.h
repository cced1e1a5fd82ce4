#pragma once
// The rippling background of valdemar p10: its skeleton drawn through a grid that waves in depth
// for ever, drawn flat again as soon as the page starts leaving.

#include "Pages/ORVStoryView.h"

namespace stage {
class NodeGrid;
}

class View_valdemar_P10_background : public ORVStoryView<View_valdemar_P10_background> {
public:
    void onEnter() override;
    void onExitTransitionDidStart() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // Holds the skeleton; the waves run on it.
    stage::NodeGrid* grid = nullptr;
};

using View_valdemar_P10_backgroundReader = stage::ClassReader<View_valdemar_P10_background>;
