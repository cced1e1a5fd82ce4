/*
 * Plays an event as music and holds its controls. start() only raises flags, and the sound changes
 * when updateMusic() next runs: it picks a cue from the parameter values, fades or stops the old
 * channel and starts the new one. A start or a parameter change is therefore heard only if
 * System::update() keeps being called. Volume goes straight to the instance's channel group, and
 * parameter handles are made when first asked for.
 */
#include "Registry.h"

#include <algorithm>
#include <cmath>

namespace FMOD {

namespace detail {

namespace {

// Opens the cue's stream on first use and keeps it in the cue's slot. The cue must be a valid
// index, so updateMusic() returns on a negative one before calling this.
Sound* soundFor(InstanceData& instance, int cue, System* lowLevel) {
    const std::size_t i = static_cast<std::size_t>(cue);
    if (instance.sounds[i] || instance.unplayable[i]) return instance.sounds[i];
    if (lowLevel->createSound(instance.def->cues[i].file.c_str(), FMOD_CREATESTREAM | FMOD_LOOP_NORMAL,
                              nullptr, &instance.sounds[i]) != FMOD_OK) {
        // Said once: the music stays silent for this cue rather than retrying every frame.
        report(FMOD_DEBUG_LEVEL_ERROR, "%s: cannot play the music %s", instance.def->path.c_str(),
               instance.def->cues[i].file.c_str());
        instance.unplayable[i] = true;
    }
    return instance.sounds[i];
}

} // namespace

void updateMusic(InstanceData& instance) {
    if (!instance.started) return;
    Registry& r = registry();
    StudioData* studio = r.studios.get(instance.studio);
    SystemData* system = studio ? r.systems.get(studio->lowLevel) : nullptr;
    if (!system) return;
    if (instance.channel && !liveChannel(instance.channel)) instance.channel = nullptr;
    if (instance.restart) {
        if (instance.channel) stopChannel(instance.channel);
        instance.channel = nullptr;
        instance.restart = false;
        // Outlives restart to force the selection below through even when the cue is unchanged,
        // and to make it start without a cross-fade.
        instance.fresh = true;
    }
    const int cue = instance.def->selectCue(instance.values);
    // A cue whose channel was lost (stolen) plays again from its start.
    if (cue == instance.cue && (instance.channel || cue < 0) && !instance.fresh) return;

    const bool crossfade = !instance.fresh && instance.def->crossfadeSeconds > 0.0;
    const unsigned long long now = system->mixer->clock();
    // Fades are timed on the mixer's sample clock: at 48000 Hz a 2 second cross-fade ends 96000
    // samples after now.
    const unsigned long long end = now + static_cast<unsigned long long>(std::llround(
                                             instance.def->crossfadeSeconds * system->mixer->sampleRate()));
    if (instance.channel) {
        if (crossfade) {
            // From where its curve is now, so a change during a cross-fade does not jump.
            if (ChannelData* old = liveChannel(instance.channel)) {
                system->mixer->rampTo(old->voice, end, 0.0f);
                // Uses the same end clock as the ramp, so the channel stops just as it reaches
                // silence.
                system->mixer->setDelay(old->voice, 0, end, true);
            }
        } else {
            stopChannel(instance.channel);
        }
    }
    instance.channel = nullptr;
    // Recorded even if the cue then fails to open. The channel stays null in that case, so each
    // later update comes this far again and relies on soundFor() to return at once.
    instance.cue = cue;
    instance.fresh = false;
    if (cue < 0) return;
    Sound* sound = soundFor(instance, cue, studio->lowLevel);
    if (!sound) return;
    // Back to a cue that is still fading out: it turns round and plays on.
    SoundData* soundData = r.sounds.get(sound);
    if (crossfade && soundData->streamChannel) {
        if (ChannelData* fading = liveChannel(soundData->streamChannel)) {
            instance.channel = soundData->streamChannel;
            system->mixer->rampTo(fading->voice, end, 1.0f);
            // Clears the stop that was scheduled when this channel began to fade, which would
            // otherwise still cut it off.
            system->mixer->setDelay(fading->voice, 0, 0, false);
            return;
        }
    }
    // Started paused so that both fade points are in place before anything is mixed; otherwise the
    // cue could be heard at full level for a moment.
    if (studio->lowLevel->playSound(sound, instance.group, true, &instance.channel) != FMOD_OK) return;
    if (crossfade) {
        instance.channel->addFadePoint(now, 0.0f);
        instance.channel->addFadePoint(end, 1.0f);
    }
    instance.channel->setPaused(false);
}

// Leaves the handle in the studio's instance list, so it suits only a studio that is itself being
// released, as in System::release().
void releaseInstance(Studio::EventInstance* handle) {
    Registry& r = registry();
    InstanceData* instance = r.instances.get(handle);
    if (!instance) return;
    for (Studio::ParameterInstance* parameter : instance->parameters)
        if (parameter) r.parameters.remove(parameter);
    // The channels, sounds and group go with the low-level system.
    r.instances.remove(handle);
}

} // namespace detail

namespace Studio {

using namespace FMOD::detail;

FMOD_RESULT EventInstance::start() {
    ApiLock lock(registry().mutex);
    InstanceData* instance = registry().instances.get(this);
    if (!instance) return FMOD_ERR_INVALID_HANDLE;
    instance->started = true;
    // Starting an instance that already plays makes the next update stop its channel and begin the
    // cue again.
    instance->restart = true;
    return FMOD_OK;
}

FMOD_RESULT EventInstance::setVolume(float volume) {
    ApiLock lock(registry().mutex);
    InstanceData* instance = registry().instances.get(this);
    if (!instance) return FMOD_ERR_INVALID_HANDLE;
    if (!std::isfinite(volume)) return FMOD_ERR_INVALID_PARAM;
    // Negative volumes become 0, but there is no upper limit here: 1.5 is passed on as it is.
    instance->volume = std::max(volume, 0.0f);
    return instance->group->setVolume(instance->volume);
}

FMOD_RESULT EventInstance::getVolume(float* volume) const {
    ApiLock lock(registry().mutex);
    if (!volume) return FMOD_ERR_INVALID_PARAM;
    InstanceData* instance = registry().instances.get(this);
    *volume = instance ? instance->volume : 0.0f;
    return instance ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT EventInstance::getParameter(const char* name, ParameterInstance** parameter) {
    Registry& r = registry();
    ApiLock lock(r.mutex);
    if (!parameter) return FMOD_ERR_INVALID_PARAM;
    *parameter = nullptr;
    InstanceData* instance = r.instances.get(this);
    if (!instance) return FMOD_ERR_INVALID_HANDLE;
    if (!name) return FMOD_ERR_INVALID_PARAM;
    const int index = instance->def->findParameter(name);
    if (index < 0) return FMOD_ERR_EVENT_NOTFOUND;
    // A reference into the vector, so a new handle is stored for later calls and asking for the
    // same parameter again gives the same handle.
    Studio::ParameterInstance*& slot = instance->parameters[static_cast<std::size_t>(index)];
    if (!slot) {
        auto made = std::make_unique<ParameterData>();
        made->instance = this;
        made->index = static_cast<std::size_t>(index);
        slot = r.parameters.add(std::move(made));
        if (!slot) return FMOD_ERR_MEMORY;
    }
    *parameter = slot;
    return FMOD_OK;
}

} // namespace Studio

} // namespace FMOD
