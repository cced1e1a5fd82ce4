#pragma once
// The lit pendulum of valdemar p3 and the credits: a swing for ever with a sound at the start of
// each half, a light whose depth pulses while the pendulum passes the middle, and that light.

#include "Pages/ORVLighting.h"

#include <functional>

namespace stage {
class Action;
}
namespace FMOD {
class Sound;
}

struct ORVPendulum {
    // Each half: its sound, 2 s eased to -43° (then +43°), 0.04 s still. The first step runs at
    // the next action tick.
    static stage::Action* swing(std::function<void()> leftToRight, std::function<void()> rightToLeft);
    // As long as half a swing: `rise` 0.9 s in, `fall` 0.1 s later.
    static stage::Action* pulse(std::function<void()> rise, std::function<void()> fall);
    // The two sounds, loaded when there is an audio manager (null otherwise).
    static void loadSounds(FMOD::Sound*& leftToRight, FMOD::Sound*& rightToLeft);
    // Plays a loaded sound in the effects group; nothing for null.
    static void play(FMOD::Sound* sound);
    // The warm light below the top of the pendulum "background/pendulum", starting at `depth`.
    static ORVLighting lamp(float depth);
};
