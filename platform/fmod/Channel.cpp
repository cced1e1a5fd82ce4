/*
 * Moves a playing channel between mixer groups and reports the sound it plays. Both calls hold the
 * registry's lock and go through liveChannel, so a channel whose voice has ended counts as an
 * invalid handle.
 */
#include "Registry.h"

namespace FMOD {

using namespace detail;

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* channelgroup) {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    ChannelData* channel = liveChannel(this);
    if (!channel) return FMOD_ERR_INVALID_HANDLE;
    SystemData* system = r.systems.get(channel->system);
    // Null detaches the channel: its voice goes to system->silent, and no group's channel list
    // includes it any more.
    if (!channelgroup) {
        system->mixer->setGroup(channel->voice, system->silent);
        channel->group = nullptr;
        return FMOD_OK;
    }
    GroupData* group = r.groups.get(channelgroup);
    if (!group) return FMOD_ERR_INVALID_HANDLE;
    if (group->system != channel->system) return FMOD_ERR_INVALID_PARAM;
    system->mixer->setGroup(channel->voice, group->mixerGroup);
    channel->group = channelgroup;
    return FMOD_OK;
}

FMOD_RESULT Channel::getCurrentSound(Sound** sound) const {
    ApiLock lock(registry().mutex);
    if (!sound) return FMOD_ERR_INVALID_PARAM;
    ChannelData* channel = liveChannel(this);
    *sound = channel ? channel->sound : nullptr;
    return channel ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

} // namespace FMOD
