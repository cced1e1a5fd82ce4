#pragma once
// The chaining of amontillado p17: the first tap anywhere throws two chains across the lit
// scene, plays their sounds, changes the music to the chained layer and vibrates twice.

#include "Pages/ORVStoryPage.h"

namespace FMOD {
class Sound;
}

class amontillado_p17 : public ORVStoryPage<amontillado_p17> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // Cleared by the first tap, for the rest of the visit.
    bool canAnimate = true;
    FMOD::Sound* chainFx1 = nullptr;
    FMOD::Sound* chainFx2 = nullptr;
};

using amontillado_p17Reader = stage::ClassReader<amontillado_p17>;
