#pragma once
// The engine's simple sound-effect player: preloads effects into memory and plays each once, in a
// group of its own on a mixer (by default the shared one that the FMOD layer plays on too).

#include "stage/media/AudioMixer.h"

#include <map>
#include <memory>
#include <string>

namespace stage {

class AudioClip;

class SimpleAudio {
public:
    // The player on the shared mixer.
    static SimpleAudio* getInstance();

    explicit SimpleAudio(AudioMixer& mixer);
    // Stops this player's effects.
    ~SimpleAudio();
    SimpleAudio(const SimpleAudio&) = delete;
    SimpleAudio& operator=(const SimpleAudio&) = delete;

    // Decodes the file once and keeps it; false when it is missing or unreadable. Paths resolve through
    // the file utilities (full paths, search paths, "file:///android_asset/...").
    bool preloadEffect(const std::string& path);
    // Plays the effect once (loading it first when needed): pitch is a speed factor (> 0), pan runs from
    // -1 (left) to 1 (right), gain from 0. Returns the voice, or kNoHandle on failure.
    AudioMixer::Handle playEffect(const std::string& path, float pitch = 1.0f, float pan = 0.0f,
                                  float gain = 1.0f);
    void unloadEffect(const std::string& path);
    void stopAllEffects();

    AudioMixer::Handle group() const { return group_; }

private:
    std::shared_ptr<const AudioClip> clipFor(const std::string& path);

    AudioMixer& mixer_;
    AudioMixer::Handle group_ = AudioMixer::kNoHandle;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

} // namespace stage
