#pragma once
// Output to the sound device through SDL2 for window runs: SDL's callback thread mixes, a feeder
// thread keeps the streams decoded ahead.

#include "stage/media/AudioSink.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace stage {

class AudioDeviceSink : public AudioSink {
public:
    AudioDeviceSink() = default;
    ~AudioDeviceSink() override;

    // Opens the default device at the mixer's rate in stereo float (SDL converts if the device differs).
    bool start(AudioMixer& mixer) override;
    void stop() override;
    bool isRealtime() const override { return true; }

private:
    static void callback(void* userdata, std::uint8_t* stream, int length);
    void feed();

    AudioMixer* mixer_ = nullptr;
    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    std::thread feeder_;
    std::mutex feederMutex_;
    std::condition_variable feederWake_;
    bool stopping_ = false;
};

} // namespace stage
