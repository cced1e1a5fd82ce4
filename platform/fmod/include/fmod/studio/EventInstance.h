#pragma once
// One playing copy of an event: the music its parameters choose, at its own volume.

#include "fmod/Common.h"

namespace FMOD::Studio {

class EventInstance {
public:
    // Plays from the next Studio update; starting a playing instance starts its music over.
    FMOD_RESULT start();
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume) const;
    // The instance's parameter of that name; FMOD_ERR_EVENT_NOTFOUND and null for an unknown name.
    FMOD_RESULT getParameter(const char* name, ParameterInstance** parameter);

protected:
    EventInstance() = default;
    ~EventInstance() = default;
};

} // namespace FMOD::Studio
