/*
 * Changes a sound's loop mode and retires a sound along with the channels playing it. Both calls
 * take the registry lock and look the handle up first, so a stale handle changes nothing.
 */
#include "Registry.h"

#include <algorithm>

namespace FMOD {

using namespace detail;

FMOD_RESULT Sound::setMode(FMOD_MODE mode) {
    ApiLock lock(registry().mutex);
    SoundData* data = registry().sounds.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    if ((mode & FMOD_LOOP_OFF) && (mode & FMOD_LOOP_NORMAL)) return FMOD_ERR_INVALID_PARAM;
    data->loop = (mode & FMOD_LOOP_NORMAL) != 0;
    return FMOD_OK;
}

FMOD_RESULT Sound::release() {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    SoundData* data = r.sounds.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    if (SystemData* system = r.systems.get(data->system)) {
        // Walks a copy, because stopping a channel takes it out of the very list being read.
        for (Channel* channel : std::vector<Channel*>(system->channels)) {
            ChannelData* c = r.channels.get(channel);
            if (c && c->sound == this) stopChannel(channel);
        }
        system->sounds.erase(std::remove(system->sounds.begin(), system->sounds.end(), this),
                             system->sounds.end());
    }
    r.sounds.remove(this);
    return FMOD_OK;
}

} // namespace FMOD
