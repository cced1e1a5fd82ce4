#pragma once
// A named group of channels whose pause and volume apply to every channel in it.

#include "fmod/ChannelControl.h"

namespace FMOD {

class ChannelGroup : public ChannelControl {
public:
    // Channels playing or paused in the group, oldest first; stopped and ended ones have left it.
    FMOD_RESULT getNumChannels(int* numchannels) const;
    FMOD_RESULT getChannel(int index, Channel** channel) const;

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

} // namespace FMOD
