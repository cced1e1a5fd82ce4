#pragma once
// The wine glass of amontillado p3: the reader drags it sideways; through it (a mask window that
// moves with it) the red table shows bulged by a lens, with a second, refracted table that skews
// and shifts with the glass. A looping sound swells while the glass is dragged.

#include "Pages/ORVStoryPage.h"
#include "stage/actions/ActionGrid.h"

namespace FMOD {
class Channel;
}
namespace stage {
class NodeGrid;
}

class amontillado_p3 : public ORVStoryPage<amontillado_p3> {
public:
    static constexpr float LENS_SECONDS = 10;
    // The lens centre stands this far from the glass: to its right on a tablet, to its left on a phone.
    static constexpr float LENS_OFFSET = 250;
    static constexpr float TABLET_LENS_RADIUS = 400;
    static constexpr float PHONE_LENS_RADIUS = 200;
    static constexpr float LENS_STRENGTH = 1.2f;
    static constexpr float FULL_VOLUME = 0.1f;
    static constexpr float RISE_PER_SECOND = 5;
    static constexpr double FALL_PER_SECOND = 1.3;
    static constexpr float FORWARD_SLIDE_SECONDS = 0.5f;

    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void turnForwardPage() override;

    // The skew and place of the refracted table, from where the glass stands.
    void setRedTableRefractionProperties();

    stage::Node* background = nullptr;
    stage::Node* glass = nullptr;
    stage::Node* stencil = nullptr;
    stage::Node* lensPlaceHolder = nullptr;
    stage::Node* redTable2 = nullptr;
    // The lens of the last step; each step's lens ends after LENS_SECONDS and the next replaces it.
    stage::RefPtr<stage::Lens3D> lens;
    stage::NodeGrid* grid = nullptr;
    float minGlassX = 0;
    float maxGlassX = 0;
    float lensX = 0;
    float visionVolume = 0;
    bool dragging = false;
    FMOD::Channel* visionChannel = nullptr;

private:
    void lensStep();
};

using amontillado_p3Reader = stage::ClassReader<amontillado_p3>;
