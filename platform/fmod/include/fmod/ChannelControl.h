#pragma once
// What channels and channel groups share: pause, stop, volume, the DSP clock, fade points and delays.
//
// Every call on a channel that was stopped, ended, stolen or whose sound was released (and on a group of
// a released system) returns FMOD_ERR_INVALID_HANDLE and changes nothing; outputs are then zeroed.

#include "fmod/Common.h"

namespace FMOD {

class ChannelControl {
public:
    // A group's pause and volume compose with those of its channels and sub-groups.
    FMOD_RESULT setPaused(bool paused);
    // A channel ends and leaves its group; a group stops every channel in it.
    FMOD_RESULT stop();
    // 0 silent, 1 full (more amplifies; negative counts as 0).
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume) const;
    // The mixer's clock in output samples mixed so far (both values: there is one clock).
    FMOD_RESULT getDSPClock(unsigned long long* dspclock, unsigned long long* parentclock) const;
    // A point of the fade curve at a DSP clock: the volume ramps linearly between points, is unchanged
    // before the first and holds the last one after it; it multiplies setVolume's volume.
    FMOD_RESULT addFadePoint(unsigned long long dspclock, float volume);
    // Heard from dspclock_start (0: at once) until dspclock_end (0: no end). At the end the channels
    // stop when stopchannels is set, otherwise they fall silent.
    FMOD_RESULT setDelay(unsigned long long dspclock_start, unsigned long long dspclock_end,
                         bool stopchannels);

protected:
    ChannelControl() = default;
    ~ChannelControl() = default;
};

} // namespace FMOD
