#pragma once
// The low-level system: output format, channel limit, sounds, channel groups and playback.

#include "fmod/Common.h"

namespace FMOD {

// Creates a system; it needs init() before it makes sounds or plays them.
FMOD_RESULT System_Create(System** system);

class System {
public:
    // Stops everything the system plays and releases its sounds and groups; the handle goes stale.
    FMOD_RESULT release();

    // Before init: samplerate 0 (or the mixer's own rate), stereo (or default) speakers, no raw speakers.
    FMOD_RESULT setSoftwareFormat(int samplerate, FMOD_SPEAKERMODE speakermode, int numrawspeakers);
    // The rate the mixer really runs at, stereo, 0 raw speakers.
    FMOD_RESULT getSoftwareFormat(int* samplerate, FMOD_SPEAKERMODE* speakermode, int* numrawspeakers) const;
    // maxchannels (1..4095) playing at once: past it the oldest channel is stolen.
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
    // Once a frame: starts the channels played since the last update, drops ended ones.
    FMOD_RESULT update();

    // A sound from a file path or a "file:///android_asset/..." path (the book's folder). With
    // FMOD_CREATESTREAM it plays from its file, one playback at a time; otherwise it is decoded into
    // memory. Loop mode from FMOD_LOOP_OFF (the default) or FMOD_LOOP_NORMAL. On failure *sound is null.
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                            Sound** sound);
    // A group below the system's master group.
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup);
    // Plays on a new channel in `channelgroup` (null: the master group), heard from the next update().
    // At the channel limit the oldest channel is stolen; a stream already playing restarts. On failure
    // *channel is null.
    FMOD_RESULT playSound(Sound* sound, ChannelGroup* channelgroup, bool paused, Channel** channel);

protected:
    System() = default;
    ~System() = default;
};

} // namespace FMOD
