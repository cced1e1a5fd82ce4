#pragma once
// Montresor at rest on amontillado p23, lit by his own flickering point light once the page's
// entering transition has ended. Taps show nothing.

#include "Lighting/ORVCracklingLight.h"
#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

#include <memory>

class View_amontillado_P23_montresor : public ORVStoryView<View_amontillado_P23_montresor> {
public:
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // Made at the first entry and kept for the view's life.
    std::unique_ptr<ORVCracklingLight> flicker;
};

using View_amontillado_P23_montresorReader = stage::ClassReader<View_amontillado_P23_montresor>;
