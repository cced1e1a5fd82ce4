/*
 * Turns a loaded event definition into a playable instance. Under the API lock it looks up the
 * description and its studio, fills a fresh InstanceData from the definition, and hands out a
 * handle only once the channel group exists and the registry has accepted the data.
 */
#include "Registry.h"

namespace FMOD::Studio {

using namespace FMOD::detail;

FMOD_RESULT EventDescription::createInstance(EventInstance** instance) const {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    if (!instance) return FMOD_ERR_INVALID_PARAM;
    *instance = nullptr;
    DescriptionData* description = r.descriptions.get(this);
    if (!description) return FMOD_ERR_INVALID_HANDLE;
    StudioData* studio = r.studios.get(description->studio);
    if (!studio) return FMOD_ERR_INVALID_HANDLE;

    auto made = std::make_unique<InstanceData>();
    made->studio = description->studio;
    made->def = description->def;
    for (const ParameterDef& p : made->def->parameters)
        made->values.push_back(p.defaultValue);
    // One slot per parameter and per cue, so later code can index them by the definition's own
    // indexes; the null entries are filled on first use.
    made->parameters.assign(made->def->parameters.size(), nullptr);
    made->sounds.assign(made->def->cues.size(), nullptr);
    made->unplayable.assign(made->def->cues.size(), false);
    const FMOD_RESULT result = studio->lowLevel->createChannelGroup(made->def->path.c_str(), &made->group);
    if (result != FMOD_OK) return result;
    *instance = r.instances.add(std::move(made));
    if (!*instance) return FMOD_ERR_MEMORY;
    studio->instances.push_back(*instance);
    return FMOD_OK;
}

} // namespace FMOD::Studio
