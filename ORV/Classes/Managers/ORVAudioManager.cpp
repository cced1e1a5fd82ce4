/*
 * Plays the music and sound effects through two separate FMOD systems: a Studio system running one
 * music event, and a low-level system for effects. Tracks are changed by setting a parameter on
 * the event, which keeps running even when silent. Callers start fades and parameter changes, and
 * update carries them out frame by frame. Effect sounds are collected in loadedSounds as they are
 * created, which is what lets a page change or the destructor release them. Page-turn sounds
 * bypass both systems and use the simple audio player.
 */
#include "Managers/ORVAudioManager.h"

#include "Managers/ORVManager.h"
#include "SharedConstants.h"
#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"
#include "stage/media/SimpleAudio.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
// 40 × 1024 × 1024 bytes, shared by both FMOD systems.
constexpr int MEMORY_POOL_BYTES = 41943040;
// Prefix FMOD understands for files inside the Android package; used when the assets are not read
// through FileUtils.
constexpr const char* ASSET_ROOT = "file:///android_asset/";
} // namespace

ORVAudioManager* ORVAudioManager::m_mySingleton = nullptr;

// The muted flag counts only in the call that creates the manager; later calls return the existing
// one and ignore it.
ORVAudioManager* ORVAudioManager::sharedORVAudioManager(bool muted) {
    if (!m_mySingleton) m_mySingleton = new ORVAudioManager(muted);
    return m_mySingleton;
}

ORVAudioManager* ORVAudioManager::sharedORVAudioManager() {
    return sharedORVAudioManager(false);
}

// Never creates the manager, so it may return null.
ORVAudioManager* ORVAudioManager::existingInstance() {
    return m_mySingleton;
}

// Clearing the pointer lets the next shared call build a new manager.
void ORVAudioManager::destroyInstance() {
    delete m_mySingleton;
    m_mySingleton = nullptr;
}

// The order matters: sounds go before the system that made them, and the memory pool goes last
// because everything FMOD allocated lives in it.
ORVAudioManager::~ORVAudioManager() {
    for (FMOD::Sound* sound : loadedSounds)
        sound->release();
    if (fxSystem) fxSystem->release();
    if (studioSystem) studioSystem->release();
    std::free(memoryPool);
}

ORVAudioManager::ORVAudioManager(bool muted) {
    memoryPool = std::malloc(MEMORY_POOL_BYTES);
    // FMOD accepts its memory pool only before any of its objects exist, so this precedes both
    // system creations.
    FMOD_Memory_Initialize(memoryPool, MEMORY_POOL_BYTES, nullptr, nullptr, nullptr, FMOD_MEMORY_ALL);
    FMOD::Studio::System::create(&studioSystem, 0x10802);
    FMOD_Debug_Initialize(0, 0, nullptr, nullptr);

    FMOD::System* lowLevel = nullptr;
    if (studioSystem) studioSystem->getLowLevelSystem(&lowLevel);
    // The output format can only be set before the system is initialized.
    if (lowLevel) lowLevel->setSoftwareFormat(0, FMOD_SPEAKERMODE_STEREO, 0);
    if (studioSystem) studioSystem->initialize(16, FMOD_STUDIO_INIT_NORMAL, FMOD_INIT_NORMAL, nullptr);

    obbCreated = stage::UserDefault::getInstance()->getBoolForKey("isObbCreated");
    // The same choice is made for effects in getFxPath: FileUtils looks the file up when the flag
    // is set, otherwise the path points into the package.
    auto bankPath = [this](const std::string& name) {
        return obbCreated ? stage::FileUtils::getInstance()->fullPathForFilename(name) : ASSET_ROOT + name;
    };
    FMOD::Studio::Bank* bank = nullptr;
    if (studioSystem) {
        studioSystem->loadBankFile(bankPath("BSO/MasterBank.bank").c_str(), FMOD_STUDIO_LOAD_BANK_NORMAL,
                                   &bank);
        // The strings bank holds the table from event paths to events, so getEvent below cannot
        // find the event by its path without it.
        studioSystem->loadBankFile(bankPath("BSO/MasterBank.strings.bank").c_str(),
                                   FMOD_STUDIO_LOAD_BANK_NORMAL, &bank);
        FMOD::Studio::EventDescription* description = nullptr;
        studioSystem->getEvent(sharedConstants.musicEventPath.c_str(), &description);
        if (description) description->createInstance(&musicEvent);
    }
    // The event starts even when the manager is created muted; the last step of the constructor
    // then only turns its volume down. Unmuting therefore needs no restart, and musicVolume holds
    // the full volume read here.
    if (musicEvent) {
        musicEvent->start();
        musicEvent->setVolume(1.0f);
        musicEvent->getVolume(&musicVolume);
    }

    // This system is independent of the Studio one and needs its own update calls. At most 10 of
    // its channels play at once.
    FMOD::System_Create(&fxSystem);
    if (fxSystem) {
        fxSystem->init(10, FMOD_INIT_NORMAL, nullptr);
        fxSystem->createChannelGroup("general", &generalGroup);
    }

    simpleAudio = stage::SimpleAudio::getInstance();
    // Both paths are resolved and preloaded here so that turning a page does not wait for a file.
    turnPageForwardPath = interfaceFxPath("FX_turnPageForward");
    turnPageBackPath = interfaceFxPath("FX_turnPageBack");
    simpleAudio->preloadEffect(turnPageForwardPath);
    simpleAudio->preloadEffect(turnPageBackPath);

    if (musicEvent) musicEvent->setVolume(muted ? 0.0f : 1.0f);
    stage::log("Audio Manager initialized");
}

// ---- Frame -------------------------------------------------------------------------------

void ORVAudioManager::update(float dt) {
    // During a transition two pages pump the audio; fades must keep their own pace.
    const uint64_t frame = stage::Director::getInstance()->getTotalFrames();
    if (frame == lastUpdatedFrame) return;
    lastUpdatedFrame = frame;

    // Both systems are updated before the fade takes its step; fadeMusic updates the Studio system
    // again to pass the new volume on.
    if (fxSystem) fxSystem->update();
    if (studioSystem) studioSystem->update();
    // A running fade holds back a pending parameter change, which is applied in the frame after
    // the fade reports its end. While the music is muted the fade stands still and a pending
    // change goes through at once.
    if (fading && !isMusicMuted()) {
        fading = fadeMusic(dt, fadeDuration, fadeTarget, fadeIn);
        if (!fading && onFadeMusicEnd) {
            // The listener runs from a copy, so it may replace onFadeMusicEnd during its own call.
            auto listener = onFadeMusicEnd;
            listener();
        }
    } else if (changePending) {
        // Cleared first, so the change is applied once.
        changePending = false;
        setParameter(pendingParameter, pendingValue);
    }
}

// ---- Music -------------------------------------------------------------------------------

void ORVAudioManager::loadAndPlayMusic(int value) {
    // Loads no file: the running event switches its track by this parameter.
    setParameter("track", static_cast<float>(value));
}

// Does nothing when there is no event or the event has no parameter of that name.
void ORVAudioManager::setParameter(const std::string& name, float value) {
    if (!musicEvent) return;
    FMOD::Studio::ParameterInstance* parameter = nullptr;
    musicEvent->getParameter(name.c_str(), &parameter);
    if (parameter) parameter->setValue(value);
}

// Gives 0 when the event or the parameter is missing, the same as a real value of 0.
float ORVAudioManager::getParameterValue(const std::string& name) {
    if (!musicEvent) return 0.0f;
    FMOD::Studio::ParameterInstance* parameter = nullptr;
    musicEvent->getParameter(name.c_str(), &parameter);
    float value = 0.0f;
    if (parameter) parameter->getValue(&value);
    return value;
}

void ORVAudioManager::loadNextTrack() {
    // The current value is cut to a whole number before adding one, so track 2 leads to 3.
    loadAndPlayMusic(static_cast<int>(getParameterValue("track")) + 1);
}

float ORVAudioManager::getMusicVolume() {
    float volume = 0.0f;
    if (musicEvent) musicEvent->getVolume(&volume);
    return volume;
}

// The answer comes from the user's option in the model, not from the event's volume, so a fade
// down to 0 does not count as muted. Without a manager or model the music counts as enabled.
bool ORVAudioManager::isMusicMuted() {
    ORVManager* manager = ORVManager::existingInstance();
    ORVBookModel* model = manager ? manager->model : nullptr;
    return model ? !model->getOptIsMusicEnabled() : false;
}

// Works as a toggle: the model's option decides the direction and is flipped along with the
// volume. The volume argument matters only when the music comes back on. Without a model nothing
// happens, as there would be nowhere to keep the state.
void ORVAudioManager::muteMusic(float volume, bool) {
    ORVManager* manager = ORVManager::existingInstance();
    ORVBookModel* model = manager ? manager->model : nullptr;
    if (!model) return;
    if (model->getOptIsMusicEnabled()) {
        if (musicEvent) musicEvent->setVolume(0.0f);
        model->setOptIsMusicEnabled(false);
    } else {
        if (musicEvent) musicEvent->setVolume(volume);
        model->setOptIsMusicEnabled(true);
    }
}

// Ignored while muted, so a volume change cannot make muted music audible.
void ORVAudioManager::changeMusicVolume(float volume) {
    if (isMusicMuted()) return;
    if (musicEvent) musicEvent->setVolume(volume);
    musicVolume = volume;
}

// Only records the fade; update performs it. The direction is fixed here by comparing the target
// with the present volume, and a second call replaces a fade already running.
void ORVAudioManager::fadeMusicToVolumeWithDuration(float target, float seconds) {
    fadeDuration = seconds;
    fadeTarget = target;
    fadeIn = target > getMusicVolume();
    fading = true;
}

void ORVAudioManager::fadeInMusicWithDuration(float seconds) {
    fadeMusicToVolumeWithDuration(1.0f, seconds);
}

void ORVAudioManager::fadeOutMusicWithDuration(float seconds) {
    fadeMusicToVolumeWithDuration(0.0f, seconds);
}

// The change is stored next to the fade, and update applies it once the fade is over, so the
// switch happens in silence. The volume stays down afterwards until something raises it.
void ORVAudioManager::fadeOutMusicWithDurationAndChangeMusicTo(float seconds, const std::string& parameter,
                                                               int value) {
    fadeOutMusicWithDuration(seconds);
    changePending = true;
    pendingParameter = parameter;
    pendingValue = static_cast<float>(value);
}

// Drops the fade and any pending change on the spot. The volume stays where the fade had brought
// it, and onFadeMusicEnd is not called.
void ORVAudioManager::resetFadeMusicValues() {
    fading = false;
    fadeIn = false;
    changePending = false;
    fadeDuration = 0.0f;
    fadeTarget = 0.0f;
    pendingValue = 0.0f;
    pendingParameter.clear();
}

// Takes one step towards the target and returns true, or returns false without a change when it is
// already there. The end is thus noticed one call after the target is reached.
bool ORVAudioManager::fadeMusic(float dt, float seconds, float target, bool up) {
    float volume = getMusicVolume();
    // The duration is for the full range from 0 to 1. With dt 0.5 and 2 seconds the step is 0.25,
    // so going from 1 to 0 takes four calls, and from 0.5 to 0 only two. A zero or negative
    // duration gives a step of 1, which covers the range in one call.
    const float step = seconds > 0 ? dt / seconds : 1.0f;
    if (up) {
        if (!(volume < target)) return false;
        // Clamping keeps the last step from passing the target, which lets the test above end the
        // fade.
        volume = std::min(volume + step, target);
    } else {
        if (!(volume > target)) return false;
        volume = std::max(volume - step, target);
    }
    if (musicEvent) musicEvent->setVolume(volume);
    if (studioSystem) studioSystem->update();
    return true;
}

bool ORVAudioManager::fadeMusicVolume(float dt, float seconds, float target, bool up) {
    return fadeMusic(dt, seconds, target, up);
}

// Steps parameterValue and sends it, without first reading what the event holds. The duration is
// per whole unit: from 0 to 3 with a duration of 2 and dt 0.5, each step is 0.25 and twelve calls
// are needed. Like fadeMusic, it returns false once the target has been reached.
bool ORVAudioManager::changeParameterTo(float dt, float seconds, float target, bool up,
                                        const std::string& parameter) {
    const float step = seconds > 0 ? dt / seconds : 1.0f;
    if (up) {
        if (!(parameterValue < target)) return false;
        parameterValue = std::min(parameterValue + step, target);
    } else {
        if (!(parameterValue > target)) return false;
        parameterValue = std::max(parameterValue - step, target);
    }
    setParameter(parameter, parameterValue);
    if (studioSystem) studioSystem->update();
    return true;
}

// ---- Sound effects -----------------------------------------------------------------------

std::string ORVAudioManager::getFxPath(const std::string& name, bool loop, const std::string& extension) {
    std::string folder = name;
    const std::size_t first = name.find('_');
    // The folder is the part between the first two underscores, or all that follows the first when
    // there is just one. "FX_rain_02" gives "FX/rain/FX_rain_02.mp3" and "FX_rain" gives
    // "FX/rain/FX_rain.mp3"; a name without an underscore is its own folder.
    if (first != std::string::npos) {
        const std::size_t second = name.find('_', first + 1);
        folder =
            second == std::string::npos ? name.substr(first + 1) : name.substr(first + 1, second - first - 1);
    }
    std::string ext = extension.empty() ? ".mp3" : extension;
    // Looped sounds are looked for as .ogg even when the caller passes another extension.
    if (loop) ext = ".ogg";
    const std::string relative = "FX/" + folder + "/" + name + ext;
    return obbCreated ? stage::FileUtils::getInstance()->fullPathForFilename(relative)
                      : ASSET_ROOT + relative;
}

std::string ORVAudioManager::interfaceFxPath(const std::string& name) {
    // Always resolved by FileUtils, whatever obbCreated says, unlike getFxPath.
    return stage::FileUtils::getInstance()->fullPathForFilename("FX/interface/" + name + ".mp3");
}

// Each call creates a new stream, even for a name loaded before, and returns null on failure. The
// manager owns the sound: callers must not release it, and the pointer is dead after stopGeneralFX
// has run to its end. The name is noted so that playFX can record what was played.
FMOD::Sound* ORVAudioManager::loadFX(const std::string& name, bool loop, const std::string& extension) {
    if (!fxSystem) return nullptr;
    FMOD::Sound* sound = nullptr;
    fxSystem->createSound(getFxPath(name, loop, extension).c_str(), FMOD_CREATESTREAM, nullptr, &sound);
    if (sound) {
        sound->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
        loadedSounds.insert(sound);
        soundNames[sound] = name;
        loadedFXNames.push_back(name);
    }
    fxSystem->update();
    return sound;
}

FMOD::Channel* ORVAudioManager::playFX(FMOD::Sound* sound, int group) {
    if (!fxSystem) return nullptr;
    if (group == 0) {
        // Only one ambient sound runs at a time. While ambientChannel is set, further group 0
        // calls start nothing and return that channel; stopAmbientFX has to clear it first.
        if (!ambientChannel) {
            fxSystem->playSound(sound, nullptr, false, &ambientChannel);
            auto name = soundNames.find(sound);
            if (ambientChannel && name != soundNames.end()) playedFXNames.push_back(name->second);
        }
        fxSystem->update();
        return ambientChannel;
    }
    fxSystem->update();
    fxSystem->update();
    FMOD::Channel* channel = nullptr;
    fxSystem->playSound(sound, nullptr, false, &channel);
    if (channel) {
        // Group 1 joins the general group, which is the one pauseAllFX and stopAllFX act on; other
        // non-zero numbers go to the second group.
        channel->setChannelGroup(group == 1 ? generalGroup : secondGroup);
        auto name = soundNames.find(sound);
        if (name != soundNames.end()) playedFXNames.push_back(name->second);
    }
    return channel;
}

FMOD::Channel* ORVAudioManager::loadAndPlayFX(const std::string& name, bool loop, int group,
                                              const std::string& extension) {
    return playFX(loadFX(name, loop, extension), group);
}

// Takes a path below "FX/" that already names its folder, so nothing is derived from underscores,
// and looping does not change the extension. Its sound gets no entry in soundNames, so playFX does
// not list it among the played names.
FMOD::Channel* ORVAudioManager::loadAndPlayFxWithPath(const std::string& path, bool loop, int,
                                                      const std::string& extension) {
    if (!fxSystem) return nullptr;
    const std::string relative = "FX/" + path + (extension.empty() ? ".mp3" : extension);
    const std::string full =
        obbCreated ? stage::FileUtils::getInstance()->fullPathForFilename(relative) : ASSET_ROOT + relative;
    FMOD::Sound* sound = nullptr;
    fxSystem->createSound(full.c_str(), FMOD_CREATESTREAM, nullptr, &sound);
    if (!sound) return nullptr;
    sound->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    loadedSounds.insert(sound);
    return playFX(sound, 1);
}

// The sound joins neither group, so pauseAllFX does not hold it. It is still entered in
// loadedSounds and released with the rest.
void ORVAudioManager::playInterfaceFX(const std::string& name) {
    if (!fxSystem) return;
    FMOD::Sound* sound = nullptr;
    fxSystem->createSound(interfaceFxPath(name).c_str(), FMOD_CREATESTREAM, nullptr, &sound);
    if (!sound) return;
    loadedSounds.insert(sound);
    fxSystem->playSound(sound, nullptr, false, nullptr);
}

// Zero means forward and any other number back.
void ORVAudioManager::playTurnPageFX(int which) {
    if (simpleAudio)
        simpleAudio->playEffect(which == 0 ? turnPageForwardPath : turnPageBackPath, 1.0f, 0.0f, 1.0f);
}

// The flag makes repeated calls harmless and lets resumeAllFX act only after a pause made here.
void ORVAudioManager::pauseAllFX() {
    if (fxPaused) return;
    fxPaused = true;
    if (generalGroup) generalGroup->setPaused(true);
    if (ambientChannel) ambientChannel->setPaused(true);
}

void ORVAudioManager::resumeAllFX() {
    if (!fxPaused) return;
    fxPaused = false;
    if (generalGroup) generalGroup->setPaused(false);
    if (ambientChannel) ambientChannel->setPaused(false);
}

// With releaseFXOnStop set, the ambient sound stops and every loaded sound is released. Otherwise
// only the general group falls silent: the ambient sound plays on and the sounds stay loaded for
// another use.
void ORVAudioManager::stopAllFX() {
    ORVManager* manager = ORVManager::existingInstance();
    if (manager && manager->releaseFXOnStop) {
        // The ambient channel must be dropped first, because stopGeneralFX releases its sound as
        // well and the pointer would outlive what it plays.
        stopAmbientFX();
        stopGeneralFX();
    } else if (generalGroup) {
        generalGroup->stop();
    }
    if (fxSystem) fxSystem->update();
}

void ORVAudioManager::stopAmbientFX() {
    if (ambientChannel) ambientChannel->stop();
    // A null channel is what allows playFX to start the next ambient sound.
    ambientChannel = nullptr;
}

void ORVAudioManager::stopGeneralFX() {
    if (!generalGroup || !fxSystem) return;
    // Stopping a channel takes it out of the group, so take the list first.
    int count = 0;
    generalGroup->getNumChannels(&count);
    std::vector<FMOD::Channel*> channels;
    for (int i = 0; i < count; ++i) {
        FMOD::Channel* channel = nullptr;
        generalGroup->getChannel(i, &channel);
        if (channel) channels.push_back(channel);
    }
    std::set<FMOD::Sound*> released;
    for (FMOD::Channel* channel : channels) {
        fxSystem->update();
        FMOD::Sound* sound = nullptr;
        channel->getCurrentSound(&sound);
        channel->stop();
        // Several channels may be playing the same sound; the set makes sure it is released once.
        // Taking it out of loadedSounds keeps the later loop from releasing it a second time.
        if (sound && released.insert(sound).second) {
            sound->release();
            loadedSounds.erase(sound);
            soundNames.erase(sound);
        }
    }
    generalGroup->stop();
    // Sounds loaded for the page being left but never played go too.
    for (FMOD::Sound* sound : loadedSounds)
        sound->release();
    loadedSounds.clear();
    soundNames.clear();
    loadedFXNames.clear();
    playedFXNames.clear();
    fxSystem->update();
}

// Schedules a fade to silence in the mixer itself, so no further calls are needed while it runs.
// Fade points are given in samples on the parent's clock, which is why that one is read and used.
void ORVAudioManager::fadeFxGroup(FMOD::ChannelGroup* group) {
    if (!group || !fxSystem) return;
    int rate = 0;
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_DEFAULT;
    int raw = 0;
    fxSystem->getSoftwareFormat(&rate, &mode, &raw);
    unsigned long long clock = 0, parent = 0;
    group->getDSPClock(&clock, &parent);
    // 1.5 seconds in samples: at a rate of 48000 the fade ends 72000 samples from now.
    const unsigned long long end = parent + static_cast<unsigned long long>(1.5 * rate);
    group->addFadePoint(parent, 1.0f);
    group->addFadePoint(end, 0.0f);
    // The last argument stops the group's channels at the end time instead of leaving them playing
    // silently.
    group->setDelay(0, end, true);
}

// ---- Application state -------------------------------------------------------------------

void ORVAudioManager::mixerSuspend() {
    pauseAllFX();
    if (musicEvent) musicEvent->setVolume(0.0f);
    // Studio calls are queued until the next update; without this one the volume change would wait
    // for a frame that may not come while the application is in the background.
    if (studioSystem) studioSystem->update();
}

void ORVAudioManager::mixerResume() {
    // Effects resume only if the stored "playingFX" setting is on; otherwise they stay paused and
    // fxPaused stays set.
    if (stage::UserDefault::getInstance()->getBoolForKey("playingFX")) resumeAllFX();
    // Music the user has switched off stays silent after the return.
    if (!isMusicMuted()) {
        if (musicEvent) musicEvent->setVolume(0.1f);
        if (studioSystem) studioSystem->update();
    }
}
