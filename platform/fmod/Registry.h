#pragma once
// The layer's own state behind the handles: every object's data, the tables that name them, the lock
// every call takes, and the helpers the low-level and Studio calls share.

#include "HandleTable.h"
#include "fmod/FmodStudio.h"

#include "stage/media/AudioMixer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stage {
class AudioClip;
}

namespace FMOD::detail {

using MixerHandle = stage::AudioMixer::Handle;

struct SystemData {
    stage::AudioMixer* mixer = nullptr;
    bool initialized = false;
    bool ownedByStudio = false;
    int maxChannels = 0;
    MixerHandle root = stage::AudioMixer::kNoHandle;   // the system's master group
    MixerHandle silent = stage::AudioMixer::kNoHandle; // where channels taken out of every group play
    ChannelGroup* master = nullptr;
    std::vector<Channel*> channels; // oldest first
    std::vector<Sound*> sounds;
    std::vector<ChannelGroup*> groups;
};

struct SoundData {
    System* system = nullptr;
    std::string path; // resolved
    bool stream = false;
    bool loop = false;
    std::shared_ptr<const stage::AudioClip> clip;
    Channel* streamChannel = nullptr; // a stream's one playback
};

struct ChannelData {
    System* system = nullptr;
    Sound* sound = nullptr;
    ChannelGroup* group = nullptr; // null: out of every group
    MixerHandle voice = stage::AudioMixer::kNoHandle;
    bool pending = true; // heard from the next update
    bool paused = false; // as the caller set it
};

struct GroupData {
    System* system = nullptr;
    MixerHandle mixerGroup = stage::AudioMixer::kNoHandle;
    std::string name;
};

struct ParameterDef {
    std::string name;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
};

// Holds for values in [low, high], or [low, high) when highOpen.
struct CueCondition {
    std::size_t parameter = 0;
    float low = 0.0f;
    float high = 0.0f;
    bool highOpen = false;
};

struct MusicCue {
    std::vector<CueCondition> when;
    std::string file; // as the bank names it, made absolute against the bank's folder
};

struct EventDef {
    std::string path;
    std::vector<ParameterDef> parameters;
    double crossfadeSeconds = 0.0;
    std::vector<MusicCue> cues;

    // Index of the parameter, or -1.
    int findParameter(const std::string& name) const;
    // The first cue whose conditions all hold, or -1.
    int selectCue(const std::vector<float>& values) const;
};

struct StudioData {
    System* lowLevel = nullptr;
    bool initialized = false;
    std::vector<Studio::Bank*> banks;
    std::vector<Studio::EventDescription*> events;
    std::vector<Studio::EventInstance*> instances;
};

struct BankData {
    Studio::System* studio = nullptr;
    std::string path;
    std::vector<std::shared_ptr<const EventDef>> events;
};

struct DescriptionData {
    Studio::System* studio = nullptr;
    std::shared_ptr<const EventDef> def;
};

struct InstanceData {
    Studio::System* studio = nullptr;
    std::shared_ptr<const EventDef> def;
    std::vector<float> values;
    std::vector<Studio::ParameterInstance*> parameters; // made on first request
    float volume = 1.0f;
    bool started = false;
    bool restart = false;
    bool fresh = true; // the next cue chosen starts at once, without a cross-fade
    ChannelGroup* group = nullptr;
    int cue = -1;
    Channel* channel = nullptr;
    std::vector<Sound*> sounds;   // one per cue, made when first played
    std::vector<bool> unplayable; // cues whose file could not be opened (reported once)
};

struct ParameterData {
    Studio::EventInstance* instance = nullptr;
    std::size_t index = 0;
};

struct Registry {
    std::recursive_mutex mutex;
    HandleTable<System, SystemData> systems{64, 4096};
    HandleTable<Sound, SoundData> sounds{4096, 1024};
    HandleTable<Channel, ChannelData> channels{8192, 1024};
    HandleTable<ChannelGroup, GroupData> groups{256, 4096};
    HandleTable<Studio::System, StudioData> studios{16, 4096};
    HandleTable<Studio::Bank, BankData> banks{256, 256};
    HandleTable<Studio::EventDescription, DescriptionData> descriptions{1024, 256};
    HandleTable<Studio::EventInstance, InstanceData> instances{1024, 1024};
    HandleTable<Studio::ParameterInstance, ParameterData> parameters{4096, 256};
    int liveSystems = 0;
    FMOD_DEBUG_FLAGS debugFlags = FMOD_DEBUG_LEVEL_ERROR;
    void* memoryPool = nullptr;
    int memoryPoolLength = 0;
};

// Never destroyed: handles stay checkable while the program exits.
Registry& registry();
using ApiLock = std::lock_guard<std::recursive_mutex>;

void report(FMOD_DEBUG_FLAGS level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A path or "file:///android_asset/..." path through the engine's file utilities; "" when missing.
std::string resolvePath(const std::string& name);

template <class T> FMOD_RESULT fail(T** out, FMOD_RESULT result) {
    if (out) *out = nullptr;
    return result;
}

// Low-level helpers shared with Studio (the caller holds the lock).
System* createSystem(bool ownedByStudio);
void releaseSystem(System* system);
// The channel's data while its voice still plays; an ended channel is retired on the way.
ChannelData* liveChannel(const void* channel);
void stopChannel(Channel* channel);
// Retires the system's ended channels.
void pruneChannels(SystemData& system);

// Studio helpers (the caller holds the lock).
// Banks are small documents; a larger one is refused before it is parsed.
constexpr std::size_t MAX_BANK_BYTES = 16u * 1024u * 1024u;
// Reads a bank document; false with a message on any error.
bool parseBank(const std::string& text, const std::string& bankFolder,
               std::vector<std::shared_ptr<const EventDef>>& events, std::string& error);
// Brings the instance's music in line with its start and parameters.
void updateMusic(InstanceData& instance);
void releaseInstance(Studio::EventInstance* instance);

} // namespace FMOD::detail
