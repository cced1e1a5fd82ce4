/*
 * Keeps the process-wide state behind the API and retires channels that have ended. Voices end in
 * the mixer, so liveChannel checks the voice at each use, and pruneChannels removes the ended
 * channels, which makes their handles stale. The channel functions take no lock and rely on the
 * caller holding the registry's mutex.
 */
#include "Registry.h"

#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace FMOD::detail {

// Never deleted, so calls made during static destruction at exit still find it.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

void report(FMOD_DEBUG_FLAGS level, const char* format, ...) {
    if (!(registry().debugFlags & level)) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    stage::logTag("fmod", "%s", line);
}

std::string resolvePath(const std::string& name) {
    return stage::FileUtils::getInstance()->fullPathForFilename(name);
}

int EventDef::findParameter(const std::string& name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// The first cue whose conditions all hold wins, so the order of cues matters and one without
// conditions always matches. The values must cover every parameter index the conditions use.
// Returns -1 when no cue holds.
int EventDef::selectCue(const std::vector<float>& values) const {
    for (std::size_t i = 0; i < cues.size(); ++i) {
        bool holds = true;
        for (const CueCondition& c : cues[i].when) {
            const float v = values[c.parameter];
            // Both ends count as inside unless highOpen is set: for 0 to 1 with highOpen, 0 and
            // 0.99 pass but 1 does not.
            if (v < c.low || v > c.high || (c.highOpen && v == c.high)) {
                holds = false;
                break;
            }
        }
        if (holds) return static_cast<int>(i);
    }
    return -1;
}

// May prune the system's channel list, so do not call it while walking that list.
ChannelData* liveChannel(const void* channel) {
    Registry& r = registry();
    ChannelData* data = r.channels.get(channel);
    if (!data) return nullptr;
    SystemData* system = r.systems.get(data->system);
    if (system && system->mixer->isAlive(data->voice)) return data;
    // Ended on the mixing side (end of a sound that does not loop, or a delay that stops it).
    if (system) pruneChannels(*system);
    return nullptr;
}

void pruneChannels(SystemData& system) {
    Registry& r = registry();
    auto ended = [&](Channel* channel) {
        ChannelData* data = r.channels.get(channel);
        if (data && system.mixer->isAlive(data->voice)) return false;
        if (data) {
            // The sound is updated before the removal below frees data, and only if it still names
            // this channel as its stream channel.
            if (SoundData* sound = r.sounds.get(data->sound); sound && sound->streamChannel == channel)
                sound->streamChannel = nullptr;
            r.channels.remove(channel);
        }
        return true;
    };
    system.channels.erase(std::remove_if(system.channels.begin(), system.channels.end(), ended),
                          system.channels.end());
}

void stopChannel(Channel* channel) {
    Registry& r = registry();
    ChannelData* data = r.channels.get(channel);
    if (!data) return;
    // With a live system, pruning removes the channel once its voice is stopped; without one there
    // is no voice to stop, so only the table entry goes.
    if (SystemData* system = r.systems.get(data->system)) {
        system->mixer->stop(data->voice);
        pruneChannels(*system);
    } else {
        r.channels.remove(channel);
    }
}

} // namespace FMOD::detail

using namespace FMOD::detail;

FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOC_CALLBACK useralloc,
                                   FMOD_MEMORY_REALLOC_CALLBACK userrealloc,
                                   FMOD_MEMORY_FREE_CALLBACK userfree, FMOD_MEMORY_TYPE) {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    if (r.liveSystems > 0) return FMOD_ERR_INITIALIZED;
    // Either a pool of positive length with no callbacks, or all three callbacks with no pool and
    // length 0; a mix of both is refused.
    const bool pool = poolmem && poollen > 0 && !useralloc && !userrealloc && !userfree;
    const bool callbacks = !poolmem && poollen == 0 && useralloc && userrealloc && userfree;
    if (!pool && !callbacks) return FMOD_ERR_INVALID_PARAM;
    r.memoryPool = poolmem;
    r.memoryPoolLength = poollen;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Debug_Initialize(FMOD_DEBUG_FLAGS flags, FMOD_DEBUG_MODE mode, FMOD_DEBUG_CALLBACK callback,
                                  const char* filename) {
    if (mode != FMOD_DEBUG_MODE_TTY || callback || filename) return FMOD_ERR_UNSUPPORTED;
    Registry& r = registry();
    ApiLock lock(r.mutex);
    r.debugFlags = flags;
    return FMOD_OK;
}
