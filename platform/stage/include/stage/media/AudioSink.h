#pragma once
// Where the mixer's output goes: a sink pulls mixed frames from one mixer.

namespace stage {

class AudioMixer;

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Begins taking output from `mixer`; false when the output cannot be opened.
    virtual bool start(AudioMixer& mixer) = 0;
    // Stops taking output; after it returns the sink no longer touches the mixer.
    virtual void stop() = 0;
    // True when the sink mixes on a thread of its own at the pace of a device.
    virtual bool isRealtime() const = 0;
};

} // namespace stage
