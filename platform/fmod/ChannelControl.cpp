/*
 * Carries out the calls that channels and groups have in common. Each method takes the registry's
 * lock, resolves the object it was called on to a system and a mixer handle, and passes the call
 * to that system's mixer. The lookup is repeated on each call because a voice can end on the
 * mixing side in between.
 */
#include "Registry.h"

#include <cmath>

namespace FMOD {

using namespace detail;

namespace {

// What a channel-control call acts on: a playing channel's voice or a group of a live system.
struct Target {
    SystemData* system = nullptr;
    ChannelData* channel = nullptr;
    MixerHandle handle = stage::AudioMixer::kNoHandle;
};

// The caller must hold the registry's lock for as long as it uses the target's pointers. The
// channel table is asked by address first, so a stale channel fails here and is not tried as a
// group. liveChannel has already checked the channel's system, so only the group branch tests it
// for null.
bool resolve(const ChannelControl* control, Target& target) {
    Registry& r = registry();
    if (r.channels.owns(control)) {
        ChannelData* channel = liveChannel(control);
        if (!channel) return false;
        target.system = r.systems.get(channel->system);
        target.channel = channel;
        target.handle = channel->voice;
        return true;
    }
    GroupData* group = r.groups.get(control);
    if (!group) return false;
    target.system = r.systems.get(group->system);
    target.handle = group->mixerGroup;
    return target.system != nullptr;
}

} // namespace

FMOD_RESULT ChannelControl::setPaused(bool paused) {
    ApiLock lock(registry().mutex);
    Target t;
    if (!resolve(this, t)) return FMOD_ERR_INVALID_HANDLE;
    if (t.channel) {
        t.channel->paused = paused;
        // While pending is set, only the flag is stored and the mixer is not told.
        if (t.channel->pending) return FMOD_OK;
    }
    t.system->mixer->setPaused(t.handle, paused);
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::stop() {
    ApiLock lock(registry().mutex);
    Target t;
    if (!resolve(this, t)) return FMOD_ERR_INVALID_HANDLE;
    t.system->mixer->stop(t.handle);
    // Pruning at once makes the handles of the stopped channels stale before this returns, not at
    // their next use.
    pruneChannels(*t.system);
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::setVolume(float volume) {
    ApiLock lock(registry().mutex);
    Target t;
    if (!resolve(this, t)) return FMOD_ERR_INVALID_HANDLE;
    if (!std::isfinite(volume)) return FMOD_ERR_INVALID_PARAM;
    t.system->mixer->setVolume(t.handle, volume);
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::getVolume(float* volume) const {
    ApiLock lock(registry().mutex);
    if (!volume) return FMOD_ERR_INVALID_PARAM;
    *volume = 0.0f;
    Target t;
    // A stale handle leaves the 0 written above in *volume.
    if (!resolve(this, t)) return FMOD_ERR_INVALID_HANDLE;
    t.system->mixer->getVolume(t.handle, *volume);
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::getDSPClock(unsigned long long* dspclock, unsigned long long* parentclock) const {
    ApiLock lock(registry().mutex);
    if (dspclock) *dspclock = 0;
    if (parentclock) *parentclock = 0;
    Target t;
    if (!resolve(this, t)) return FMOD_ERR_INVALID_HANDLE;
    // Read once, so both outputs get the same value; either pointer may be null.
    const unsigned long long now = t.system->mixer->clock();
    if (dspclock) *dspclock = now;
    if (parentclock) *parentclock = now;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::addFadePoint(unsigned long long dspclock, float volume) {
    ApiLock lock(registry().mutex);
    Target t;
    if (!resolve(this, t)) return FMOD_ERR_INVALID_HANDLE;
    if (!std::isfinite(volume)) return FMOD_ERR_INVALID_PARAM;
    t.system->mixer->addFadePoint(t.handle, dspclock, volume);
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::setDelay(unsigned long long dspclock_start, unsigned long long dspclock_end,
                                     bool stopchannels) {
    ApiLock lock(registry().mutex);
    Target t;
    if (!resolve(this, t)) return FMOD_ERR_INVALID_HANDLE;
    t.system->mixer->setDelay(t.handle, dspclock_start, dspclock_end, stopchannels);
    return FMOD_OK;
}

} // namespace FMOD
