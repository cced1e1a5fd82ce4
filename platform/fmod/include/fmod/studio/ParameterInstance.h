#pragma once
// One parameter of an event instance; a change reaches the music at the next Studio update.

#include "fmod/Common.h"

namespace FMOD::Studio {

class ParameterInstance {
public:
    // Clamped to the parameter's range.
    FMOD_RESULT setValue(float value);
    FMOD_RESULT getValue(float* value) const;

protected:
    ParameterInstance() = default;
    ~ParameterInstance() = default;
};

} // namespace FMOD::Studio
