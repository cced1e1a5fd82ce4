#pragma once
// A sound of the low-level system: a file decoded into memory or streamed from its file.

#include "fmod/Common.h"

namespace FMOD {

class Sound {
public:
    // FMOD_LOOP_OFF or FMOD_LOOP_NORMAL (other bits are kept); applies to later playbacks.
    FMOD_RESULT setMode(FMOD_MODE mode);
    // Stops the channels playing it; the handle goes stale.
    FMOD_RESULT release();

protected:
    Sound() = default;
    ~Sound() = default;
};

} // namespace FMOD
