#pragma once
// The waving page of alone: its clouds wave for ever and its text waves in and calms down; the
// forward turn fades through black.

#include "Pages/ORVStoryPage.h"
#include "stage/actions/ActionGrid.h"

namespace stage {
class NodeGrid;
}

class alone_p5 : public ORVStoryPage<alone_p5> {
public:
    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void update(float dt) override;
    void turnForwardPage() override;

    float amplitude = 40;
    bool waving = true;
    // Kept for the whole visit: the decay sets its amplitude after the action itself has ended.
    stage::RefPtr<stage::Waves3D> textWaves;
    stage::NodeGrid* textGrid = nullptr;
};

using alone_p5Reader = stage::ClassReader<alone_p5>;
