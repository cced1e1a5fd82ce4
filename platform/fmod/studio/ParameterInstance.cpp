/*
 * Reads and writes one parameter of an event instance. Both methods go from the handle to its
 * ParameterData and on to the owning instance, under the API lock, and use that instance's value
 * array, which updateMusic() reads at its next run.
 */
#include "Registry.h"

#include <algorithm>
#include <cmath>

namespace FMOD::Studio {

using namespace FMOD::detail;

namespace {

// Accepts null, so callers need to test only the instance: a non-null result proves the parameter
// valid too.
InstanceData* instanceOf(const ParameterData* parameter) {
    return parameter ? registry().instances.get(parameter->instance) : nullptr;
}

} // namespace

FMOD_RESULT ParameterInstance::setValue(float value) {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    ParameterData* parameter = r.parameters.get(this);
    InstanceData* instance = instanceOf(parameter);
    if (!instance) return FMOD_ERR_INVALID_HANDLE;
    if (!std::isfinite(value)) return FMOD_ERR_INVALID_PARAM;
    const ParameterDef& def = instance->def->parameters[parameter->index];
    // With a range of 0 to 10, a value of 12 is stored as 10.
    instance->values[parameter->index] = std::clamp(value, def.minimum, def.maximum);
    return FMOD_OK;
}

FMOD_RESULT ParameterInstance::getValue(float* value) const {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    if (!value) return FMOD_ERR_INVALID_PARAM;
    ParameterData* parameter = r.parameters.get(this);
    InstanceData* instance = instanceOf(parameter);
    *value = instance ? instance->values[parameter->index] : 0.0f;
    return instance ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

} // namespace FMOD::Studio
