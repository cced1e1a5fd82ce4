#pragma once
// Valdemar p3: a pendulum swings for ever with a sound for each direction, under a warm light
// whose depth pulses up and back while the pendulum passes the middle of each swing.

#include "Pages/ORVStoryPage.h"

namespace FMOD {
class Sound;
}
class ORVMultiLightEffect;

class valdemar_p3 : public ORVStoryPage<valdemar_p3> {
public:
    void onEnter() override;

    void setLight();
    // One step of the pulse: the light 3 higher, or 3 lower (the scheduler's argument is unused).
    void depthUp(float dt);
    void depthDown(float dt);

    stage::Sprite* pendulum = nullptr;
    // Held by the pendulum it lights; null without one.
    ORVMultiLightEffect* light = nullptr;
    float depth = 10;
    FMOD::Sound* fxLeftToRight = nullptr;
    FMOD::Sound* fxRightToLeft = nullptr;
};

using valdemar_p3Reader = stage::ClassReader<valdemar_p3>;
