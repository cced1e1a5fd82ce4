/*
 * Plays a mixer through an SDL audio device. SDL's thread pulls mixed frames through callback(),
 * while a feeder thread keeps the mixer's streams filled, so decoding stays out of the callback.
 * The mixer must outlive the time between start() and stop().
 */
#include "stage/media/AudioDeviceSink.h"

#include "stage/base/Log.h"
#include "stage/media/AudioMixer.h"

#include <SDL.h>

#include <chrono>

namespace stage {

namespace {
constexpr int kDeviceFrames = 1024;
// Shorter than one device buffer, which at 48000 Hz lasts about 21 ms.
constexpr auto kFeedInterval = std::chrono::milliseconds(10);
} // namespace

AudioDeviceSink::~AudioDeviceSink() {
    stop();
}

bool AudioDeviceSink::start(AudioMixer& mixer) {
    stop();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no sound device (%s)", SDL_GetError());
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = mixer.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = kDeviceFrames;
    want.callback = &AudioDeviceSink::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Set before the device opens, because the callback reads it.
    mixer_ = &mixer;
    // No format changes are allowed, so SDL converts if needed and the callback gets the requested
    // layout.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        log("audio: cannot open the sound device (%s)", SDL_GetError());
        mixer_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    stopping_ = false;
    // SDL opens devices paused, so streams get their first data before playback begins below.
    mixer.refillStreams();
    feeder_ = std::thread([this] { feed(); });
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDeviceSink::stop() {
    if (device_ != 0) {
        // Closing waits for a running callback, so the mixer is not touched afterwards.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (feeder_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(feederMutex_);
            stopping_ = true;
        }
        feederWake_.notify_all();
        feeder_.join();
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    mixer_ = nullptr;
}

void AudioDeviceSink::callback(void* userdata, std::uint8_t* stream, int length) {
    auto* self = static_cast<AudioDeviceSink*>(userdata);
    // Two 4-byte channels make 8 bytes a frame, so 8192 bytes are 1024 frames.
    const int frames = length / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
    self->mixer_->mix(reinterpret_cast<float*>(stream), frames);
}

void AudioDeviceSink::feed() {
    std::unique_lock<std::mutex> lock(feederMutex_);
    while (!stopping_) {
        // Unlocked while decoding, so stop() can set the flag without waiting for a refill.
        lock.unlock();
        mixer_->refillStreams();
        lock.lock();
        feederWake_.wait_for(lock, kFeedInterval, [this] { return stopping_; });
    }
}

} // namespace stage
