#pragma once
// An event as a bank defines it: its parameters and its music.

#include "fmod/Common.h"

namespace FMOD::Studio {

class EventDescription {
public:
    // A new instance with every parameter at its default, not playing until start().
    FMOD_RESULT createInstance(EventInstance** instance) const;

protected:
    EventDescription() = default;
    ~EventDescription() = default;
};

} // namespace FMOD::Studio
