#pragma once
// One animation played on a track of an animation state, with its times and listeners.

#include <functional>

namespace skeleton {

class Animation;
class AnimationState;
struct Event;
class TrackEntry;

enum class EventType { Start, Interrupt, End, Complete, Dispose, Event };

using TrackListener = std::function<void(TrackEntry* entry)>;
using TrackEventListener = std::function<void(TrackEntry* entry, const Event& event)>;

// The listeners of an entry, or the global ones of a state.
struct TrackListeners {
    TrackListener start;
    TrackListener interrupt;
    TrackListener end;
    TrackListener complete;
    TrackListener dispose;
    TrackEventListener event;
};

class TrackEntry {
public:
    const Animation* getAnimation() const { return _animation; }
    int getTrackIndex() const { return _trackIndex; }
    bool getLoop() const { return _loop; }
    void setLoop(bool loop) { _loop = loop; }

    // 0 freezes the entry where it is (on its first frame when it has just started).
    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float scale) { _timeScale = scale; }
    // Seconds played, scaled by the time scale; runs on past the end for looping entries.
    float getTrackTime() const { return _trackTime; }
    // Jumps to a time; events and completions are counted from there on.
    void setTrackTime(float time);
    // Where the animation ends (its duration unless changed).
    float getAnimationEnd() const { return _animationEnd; }
    void setAnimationEnd(float end) { _animationEnd = end; }
    // The animation's own time for the track time (wrapped when looping, clamped otherwise).
    float getAnimationTime() const;
    // For a queued entry: the predecessor's track time at which it takes over.
    float getDelay() const { return _delay; }
    float getMixDuration() const { return _mixDuration; }
    void setMixDuration(float seconds) { _mixDuration = seconds; }
    float getMixTime() const { return _mixTime; }
    // The entry being mixed out under this one, and the entry queued after it.
    TrackEntry* getMixingFrom() const { return _mixingFrom; }
    TrackEntry* getNext() const { return _next; }
    bool isComplete() const { return _trackTime >= _animationEnd; }

    void setStartListener(TrackListener listener) { _listeners.start = std::move(listener); }
    void setInterruptListener(TrackListener listener) { _listeners.interrupt = std::move(listener); }
    void setEndListener(TrackListener listener) { _listeners.end = std::move(listener); }
    void setCompleteListener(TrackListener listener) { _listeners.complete = std::move(listener); }
    void setDisposeListener(TrackListener listener) { _listeners.dispose = std::move(listener); }
    void setEventListener(TrackEventListener listener) { _listeners.event = std::move(listener); }

private:
    friend class AnimationState;
    TrackEntry() = default;

    const Animation* _animation = nullptr;
    int _trackIndex = 0;
    bool _loop = false;
    float _timeScale = 1.0f;
    float _trackTime = 0.0f;
    float _animationEnd = 0.0f;
    float _delay = 0.0f;
    float _mixDuration = 0.0f;
    float _mixTime = 0.0f;
    TrackEntry* _mixingFrom = nullptr;
    TrackEntry* _next = nullptr;

    float _lastTime = 0.0f; // track time up to which events and completions were counted
    bool _fresh = true;     // nothing counted yet: the first interval includes its start
    bool _applied = false;  // posed at least once while current
    bool _finished = false; // non-looping, reached its end with nothing queued: cleared after apply

    TrackListeners _listeners;
};

} // namespace skeleton
