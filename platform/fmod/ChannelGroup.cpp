/*
 * Counts and indexes the channels of a group. The group holds no list of its own: each call prunes
 * the system's channels and filters them by group, so an index holds only until a channel starts,
 * ends or moves.
 */
#include "Registry.h"

#include <vector>

namespace FMOD {

using namespace detail;

namespace {

// The group's channels that still play, oldest first; null when the group is stale.
bool channelsOf(const ChannelGroup* group, std::vector<Channel*>& found) {
    Registry& r = registry();
    GroupData* data = r.groups.get(group);
    SystemData* system = data ? r.systems.get(data->system) : nullptr;
    if (!system) return false;
    // Must come before the loop: pruning drops handles without data, so the lookup below cannot
    // give null.
    pruneChannels(*system);
    for (Channel* channel : system->channels)
        if (r.channels.get(channel)->group == group) found.push_back(channel);
    return true;
}

} // namespace

FMOD_RESULT ChannelGroup::getNumChannels(int* numchannels) const {
    ApiLock lock(registry().mutex);
    if (!numchannels) return FMOD_ERR_INVALID_PARAM;
    std::vector<Channel*> found;
    const bool valid = channelsOf(this, found);
    *numchannels = static_cast<int>(found.size());
    return valid ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT ChannelGroup::getChannel(int index, Channel** channel) const {
    ApiLock lock(registry().mutex);
    if (!channel) return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    std::vector<Channel*> found;
    if (!channelsOf(this, found)) return FMOD_ERR_INVALID_HANDLE;
    // With two channels, indexes 0 and 1 pass, while -1 and 2 are refused and leave *channel null.
    if (index < 0 || index >= static_cast<int>(found.size())) return FMOD_ERR_INVALID_PARAM;
    *channel = found[static_cast<std::size_t>(index)];
    return FMOD_OK;
}

} // namespace FMOD
