#pragma once
// The book's one sound object: the music (one Studio event steered by parameters, faded on
// request) and the sound effects (streamed files on a low-level system, in the "general" group).

#include "fmod/FmodStudio.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace stage {
class SimpleAudio;
}

class ORVAudioManager {
public:
    // Creates the instance on the first call, with the music silent when `muted`.
    static ORVAudioManager* sharedORVAudioManager(bool muted);
    static ORVAudioManager* sharedORVAudioManager();
    // The instance if it was created, without creating it.
    static ORVAudioManager* existingInstance();
    // Releases both audio systems; the book never does, tests do between runs.
    static void destroyInstance();

    // Advances both systems, the music fade and a pending parameter change. Pages and the menu
    // call it every frame; it acts at most once per frame whoever calls it.
    void update(float dt);

    // ---- Music ---------------------------------------------------------------------------
    void loadAndPlayMusic(int value);
    void setParameter(const std::string& name, float value);
    float getParameterValue(const std::string& name);
    void loadNextTrack();
    float getMusicVolume();
    bool isMusicMuted();
    void muteMusic(float volume, bool unused);
    void changeMusicVolume(float volume);
    void fadeMusicToVolumeWithDuration(float target, float seconds);
    void fadeInMusicWithDuration(float seconds);
    void fadeOutMusicWithDuration(float seconds);
    void fadeOutMusicWithDurationAndChangeMusicTo(float seconds, const std::string& parameter, int value);
    void resetFadeMusicValues();
    void setOnFadeMusicEndEventListener(const std::function<void()>& listener) { onFadeMusicEnd = listener; }
    bool fadeMusic(float dt, float seconds, float target, bool up);
    bool fadeMusicVolume(float dt, float seconds, float target, bool up);
    bool changeParameterTo(float dt, float seconds, float target, bool up, const std::string& parameter);

    // ---- Sound effects -------------------------------------------------------------------
    FMOD::Sound* loadFX(const std::string& name, bool loop, const std::string& extension);
    // Group 1: the general group; 0: the single ambient channel; others: a group nothing creates.
    FMOD::Channel* playFX(FMOD::Sound* sound, int group);
    FMOD::Channel* loadAndPlayFX(const std::string& name, bool loop, int group, const std::string& extension);
    // fx_{chapter}_p{page}_{what} lies in FX/{chapter}/; loops are ".ogg", the rest ".mp3" by default.
    std::string getFxPath(const std::string& name, bool loop, const std::string& extension);
    std::string interfaceFxPath(const std::string& name);
    FMOD::Channel* loadAndPlayFxWithPath(const std::string& path, bool loop, int group,
                                         const std::string& extension);
    void playInterfaceFX(const std::string& name);
    // 0: the forward page-turn sound; anything else: the back one.
    void playTurnPageFX(int which);
    void pauseAllFX();
    void resumeAllFX();
    void stopAllFX();
    void stopAmbientFX();
    void stopGeneralFX();
    void fadeFxGroup(FMOD::ChannelGroup* group);
    void fadeOutAllFX() {}
    void fadeOutAmbientFX() {}
    void fadeOutGeneralFX() {}

    // ---- Application state ---------------------------------------------------------------
    void mixerSuspend();
    void mixerResume();

    float musicVolume = 0.0f;
    bool fading = false;
    float fadeDuration = 0.0f;
    float fadeTarget = 0.0f;
    bool fadeIn = false;
    bool changePending = false;
    std::string pendingParameter;
    float pendingValue = 0.0f;
    std::function<void()> onFadeMusicEnd;
    FMOD::Studio::System* studioSystem = nullptr;
    FMOD::Studio::EventInstance* musicEvent = nullptr;
    FMOD::System* fxSystem = nullptr;
    FMOD::ChannelGroup* generalGroup = nullptr;
    FMOD::ChannelGroup* secondGroup = nullptr;
    FMOD::Channel* ambientChannel = nullptr;
    bool fxPaused = false;
    bool obbCreated = false;
    stage::SimpleAudio* simpleAudio = nullptr;
    std::string turnPageForwardPath;
    std::string turnPageBackPath;
    float parameterValue = 0.0f;
    // The effects loaded and played since the effects were last stopped, by name: what a page
    // did with its sounds, for the tests and the log.
    std::vector<std::string> loadedFXNames;
    std::vector<std::string> playedFXNames;

private:
    explicit ORVAudioManager(bool muted);
    ~ORVAudioManager();
    ORVAudioManager(const ORVAudioManager&) = delete;
    ORVAudioManager& operator=(const ORVAudioManager&) = delete;

    static ORVAudioManager* m_mySingleton;
    void* memoryPool = nullptr;
    // Sounds created and not yet released: released when the effects stop, played or not.
    std::set<FMOD::Sound*> loadedSounds;
    std::map<FMOD::Sound*, std::string> soundNames;
    uint64_t lastUpdatedFrame = ~0ull;
};
