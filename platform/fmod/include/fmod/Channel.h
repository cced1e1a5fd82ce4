#pragma once
// One playback of a sound; its handle goes stale when it stops, ends or is stolen.

#include "fmod/ChannelControl.h"

namespace FMOD {

class Channel : public ChannelControl {
public:
    // Moves the channel into a group of its system. A null group takes it out of every group: it plays
    // on unheard and no group lists it.
    FMOD_RESULT setChannelGroup(ChannelGroup* channelgroup);
    FMOD_RESULT getCurrentSound(Sound** sound) const;

protected:
    Channel() = default;
    ~Channel() = default;
};

} // namespace FMOD
