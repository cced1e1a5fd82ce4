/*
 * Creates, configures and drives the low-level system, turning sounds and groups into voices of
 * one shared mixer. A system must pass init before it makes sounds, groups or channels; playSound
 * then starts each voice paused and update lets it be heard. The public calls hold the registry's
 * recursive lock while they look up handles, and the detail helpers rely on the caller holding it.
 * SystemData lists the system's handles, and releaseSystem walks those lists to retire them.
 */
#include "Registry.h"

#include "stage/media/AudioClip.h"
#include "stage/media/AudioDecoder.h"
#include "stage/media/AudioStream.h"

#include <algorithm>

namespace FMOD {

using namespace detail;

namespace {

constexpr int kMaxChannels = 4095;

// Only a missing file keeps its own code; every other open error is reported as a format error.
FMOD_RESULT openError(stage::AudioOpenError error) {
    return error == stage::AudioOpenError::NotFound ? FMOD_ERR_FILE_NOTFOUND : FMOD_ERR_FORMAT;
}

} // namespace

namespace detail {

// Null when the table gives no handle; the live count rises only on success, so it stays in step
// with releaseSystem.
System* createSystem(bool ownedByStudio) {
    Registry& r = registry();
    auto data = std::make_unique<SystemData>();
    data->mixer = &stage::AudioMixer::shared();
    data->ownedByStudio = ownedByStudio;
    System* system = r.systems.add(std::move(data));
    if (system) ++r.liveSystems;
    return system;
}

// Taking the data out of the table first makes the handle stale and keeps the data alive in this
// function while its lists are walked. A stale handle ends here without touching the count.
void releaseSystem(System* system) {
    Registry& r = registry();
    std::unique_ptr<SystemData> data = r.systems.remove(system);
    if (!data) return;
    --r.liveSystems;
    // Destroying the root group stops every voice of the system and removes its groups from the mixer.
    if (data->root != stage::AudioMixer::kNoHandle) data->mixer->destroyGroup(data->root);
    // The voices went with the root group, so only the handles remain to be retired.
    for (Channel* channel : data->channels)
        r.channels.remove(channel);
    for (Sound* sound : data->sounds)
        r.sounds.remove(sound);
    for (ChannelGroup* group : data->groups)
        r.groups.remove(group);
}

} // namespace detail

FMOD_RESULT System_Create(System** system) {
    if (!system) return FMOD_ERR_INVALID_PARAM;
    ApiLock lock(registry().mutex);
    *system = createSystem(false);
    return *system ? FMOD_OK : FMOD_ERR_MEMORY;
}

FMOD_RESULT System::release() {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    SystemData* data = r.systems.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    // The Studio system releases the one it plays on.
    if (data->ownedByStudio) return FMOD_ERR_UNSUPPORTED;
    releaseSystem(this);
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareFormat(int samplerate, FMOD_SPEAKERMODE speakermode, int numrawspeakers) {
    ApiLock lock(registry().mutex);
    SystemData* data = registry().systems.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    if (data->initialized) return FMOD_ERR_INITIALIZED;
    if (samplerate < 0 || numrawspeakers != 0) return FMOD_ERR_INVALID_PARAM;
    // One mixer feeds the device: its rate and stereo are the only format there is.
    if (samplerate != 0 && samplerate != data->mixer->sampleRate()) return FMOD_ERR_FORMAT;
    if (speakermode != FMOD_SPEAKERMODE_DEFAULT && speakermode != FMOD_SPEAKERMODE_STEREO)
        return FMOD_ERR_FORMAT;
    // Nothing is stored: the call only accepts or refuses, so 0 with default speakers succeeds and
    // leaves the output as it was.
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* samplerate, FMOD_SPEAKERMODE* speakermode,
                                      int* numrawspeakers) const {
    ApiLock lock(registry().mutex);
    SystemData* data = registry().systems.get(this);
    // A stale handle still writes the outputs, as rate 0, default speakers and no raw speakers;
    // null pointers are skipped.
    if (samplerate) *samplerate = data ? data->mixer->sampleRate() : 0;
    if (speakermode) *speakermode = data ? FMOD_SPEAKERMODE_STEREO : FMOD_SPEAKERMODE_DEFAULT;
    if (numrawspeakers) *numrawspeakers = 0;
    return data ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS, void*) {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    SystemData* data = r.systems.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    if (data->initialized) return FMOD_ERR_INITIALIZED;
    if (maxchannels < 1 || maxchannels > kMaxChannels) return FMOD_ERR_INVALID_PARAM;
    data->root = data->mixer->createGroup();
    // The silent group sits below the root, so destroying the root, here on failure or in
    // releaseSystem, takes it along.
    data->silent = data->mixer->createGroup(data->root);
    data->mixer->setVolume(data->silent, 0.0f);
    auto master = std::make_unique<GroupData>();
    master->system = this;
    master->mixerGroup = data->root;
    master->name = "master";
    data->master = r.groups.add(std::move(master));
    if (!data->master) {
        // Undone in full, and initialized is still false, so init can be tried again.
        data->mixer->destroyGroup(data->root);
        data->root = data->silent = stage::AudioMixer::kNoHandle;
        return FMOD_ERR_MEMORY;
    }
    data->groups.push_back(data->master);
    data->maxChannels = maxchannels;
    data->initialized = true;
    return FMOD_OK;
}

FMOD_RESULT System::update() {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    SystemData* data = r.systems.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    if (!data->initialized) return FMOD_ERR_UNINITIALIZED;
    // Pruning comes first because the loop below uses each channel's data without a null check, so
    // the list must hold only live handles.
    pruneChannels(*data);
    for (Channel* channel : data->channels) {
        ChannelData* c = r.channels.get(channel);
        // Voices start paused in the mixer whatever the caller asked for. The first update after
        // playSound applies the caller's own flag: paused false begins playing here, paused true
        // stays silent until it is cleared. Clearing pending makes this happen once per channel.
        if (!c->pending) continue;
        c->pending = false;
        data->mixer->setPaused(c->voice, c->paused);
    }
    data->mixer->update();
    return FMOD_OK;
}

FMOD_RESULT System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                Sound** sound) {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    if (!sound) return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    SystemData* data = r.systems.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    if (!data->initialized) return FMOD_ERR_UNINITIALIZED;
    if (!name_or_data || !*name_or_data) return FMOD_ERR_INVALID_PARAM;
    if (exinfo) return FMOD_ERR_UNSUPPORTED;
    if ((mode & FMOD_LOOP_OFF) && (mode & FMOD_LOOP_NORMAL)) return FMOD_ERR_INVALID_PARAM;

    auto made = std::make_unique<SoundData>();
    made->system = this;
    made->path = resolvePath(name_or_data);
    made->stream = (mode & FMOD_CREATESTREAM) != 0;
    made->loop = (mode & FMOD_LOOP_NORMAL) != 0;
    if (made->path.empty()) {
        report(FMOD_DEBUG_LEVEL_ERROR, "no sound file %s", name_or_data);
        return FMOD_ERR_FILE_NOTFOUND;
    }
    stage::AudioOpenError error = stage::AudioOpenError::None;
    if (made->stream) {
        // Checked now so a bad file fails here, as a sample would; each playback opens it anew.
        if (!stage::AudioDecoder::open(made->path, &error)) {
            report(FMOD_DEBUG_LEVEL_ERROR, "cannot read the sound %s", made->path.c_str());
            return openError(error);
        }
    } else {
        // The file is loaded once here, and playSound hands the same clip to every playback.
        made->clip = stage::AudioClip::load(made->path, &error);
        if (!made->clip) {
            report(FMOD_DEBUG_LEVEL_ERROR, "cannot read the sound %s", made->path.c_str());
            return openError(error);
        }
    }
    *sound = r.sounds.add(std::move(made));
    if (!*sound) return FMOD_ERR_MEMORY;
    data->sounds.push_back(*sound);
    return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** channelgroup) {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    if (!channelgroup) return FMOD_ERR_INVALID_PARAM;
    *channelgroup = nullptr;
    SystemData* data = r.systems.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    if (!data->initialized) return FMOD_ERR_UNINITIALIZED;
    auto made = std::make_unique<GroupData>();
    made->system = this;
    made->name = name ? name : "";
    made->mixerGroup = data->mixer->createGroup(data->root);
    // Kept aside because made is moved from on the next line, yet the mixer group must still be
    // destroyed if no handle is given.
    const MixerHandle mixerGroup = made->mixerGroup;
    *channelgroup = r.groups.add(std::move(made));
    if (!*channelgroup) {
        data->mixer->destroyGroup(mixerGroup);
        return FMOD_ERR_MEMORY;
    }
    data->groups.push_back(*channelgroup);
    return FMOD_OK;
}

// Handles and their owning system are checked before any channel is stopped, so a call refused for
// its arguments disturbs nothing that plays. After that it makes room, starts a paused voice and
// wraps it in a channel.
FMOD_RESULT System::playSound(Sound* sound, ChannelGroup* channelgroup, bool paused, Channel** channel) {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    if (channel) *channel = nullptr;
    SystemData* data = r.systems.get(this);
    if (!data) return FMOD_ERR_INVALID_HANDLE;
    if (!data->initialized) return FMOD_ERR_UNINITIALIZED;
    if (!sound) return FMOD_ERR_INVALID_PARAM;
    SoundData* s = r.sounds.get(sound);
    if (!s) return FMOD_ERR_INVALID_HANDLE;
    if (s->system != this) return FMOD_ERR_INVALID_PARAM;
    ChannelGroup* group = channelgroup ? channelgroup : data->master;
    GroupData* g = r.groups.get(group);
    if (!g) return FMOD_ERR_INVALID_HANDLE;
    if (g->system != this) return FMOD_ERR_INVALID_PARAM;

    // A stream has one playback: playing it again starts it over.
    if (s->stream && s->streamChannel) stopChannel(s->streamChannel);
    // Ended channels go first so they don't cost a live one its place. With maxChannels 32 and 32
    // listed, one of them ended, pruning leaves 31 and nothing is stolen; with all 32 live, the
    // loop stops the front one, the oldest.
    pruneChannels(*data);
    while (static_cast<int>(data->channels.size()) >= data->maxChannels)
        stopChannel(data->channels.front());

    stage::AudioMixer::PlayOptions options;
    options.group = g->mixerGroup;
    options.loop = s->loop;
    options.paused = true; // until the next update
    MixerHandle voice = stage::AudioMixer::kNoHandle;
    if (s->stream) {
        stage::AudioOpenError error = stage::AudioOpenError::None;
        std::shared_ptr<stage::AudioStream> stream = stage::AudioStream::open(s->path, s->loop, &error);
        if (!stream) {
            report(FMOD_DEBUG_LEVEL_ERROR, "cannot stream the sound %s", s->path.c_str());
            return openError(error);
        }
        voice = data->mixer->play(std::move(stream), options);
    } else {
        voice = data->mixer->play(s->clip, options);
    }
    if (voice == stage::AudioMixer::kNoHandle) return FMOD_ERR_INVALID_PARAM;

    auto made = std::make_unique<ChannelData>();
    made->system = this;
    made->sound = sound;
    made->group = group;
    made->voice = voice;
    made->paused = paused;
    Channel* handle = r.channels.add(std::move(made));
    if (!handle) {
        // Without a handle nothing could stop this voice later, so it is stopped now.
        data->mixer->stop(voice);
        return FMOD_ERR_MEMORY;
    }
    // Appending keeps the list oldest first, the order the stealing loop depends on.
    data->channels.push_back(handle);
    if (s->stream) s->streamChannel = handle;
    if (channel) *channel = handle;
    return FMOD_OK;
}

} // namespace FMOD
