/*
 * Plays sound effects by path through a single mixer group, so that one call can stop them all. A
 * clip is loaded on first use and kept in a map under the path as the caller wrote it until it is
 * unloaded; preloading and playing share that one lookup.
 */
#include "stage/media/SimpleAudio.h"

#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"
#include "stage/media/AudioClip.h"

namespace stage {

SimpleAudio* SimpleAudio::getInstance() {
    // Made on first use and held by a plain pointer, so no static destructor runs at exit.
    static SimpleAudio* player = new SimpleAudio(AudioMixer::shared());
    return player;
}

SimpleAudio::SimpleAudio(AudioMixer& mixer) : mixer_(mixer), group_(mixer.createGroup()) {}

SimpleAudio::~SimpleAudio() {
    mixer_.destroyGroup(group_);
}

std::shared_ptr<const AudioClip> SimpleAudio::clipFor(const std::string& path) {
    auto found = clips_.find(path);
    if (found != clips_.end()) return found->second;
    // Full paths mostly, but asset and search-path names resolve too.
    std::shared_ptr<const AudioClip> clip =
        AudioClip::load(FileUtils::getInstance()->fullPathForFilename(path));
    if (!clip) {
        // A failure is not remembered: the next call with this path tries to load, and logs,
        // again.
        log("audio: cannot load the effect %s", path.c_str());
        return nullptr;
    }
    clips_.emplace(path, clip);
    return clip;
}

bool SimpleAudio::preloadEffect(const std::string& path) {
    return clipFor(path) != nullptr;
}

AudioMixer::Handle SimpleAudio::playEffect(const std::string& path, float pitch, float pan, float gain) {
    std::shared_ptr<const AudioClip> clip = clipFor(path);
    if (!clip) return AudioMixer::kNoHandle;
    AudioMixer::PlayOptions options;
    options.group = group_;
    options.volume = gain;
    options.pitch = pitch;
    options.pan = pan;
    return mixer_.play(std::move(clip), options);
}

void SimpleAudio::unloadEffect(const std::string& path) {
    clips_.erase(path);
}

void SimpleAudio::stopAllEffects() {
    mixer_.stop(group_);
}

} // namespace stage
