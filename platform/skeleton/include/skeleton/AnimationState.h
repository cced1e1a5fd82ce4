#pragma once
// Plays animations on tracks over a skeleton: queues, mixes and listener events.

#include <string>
#include <vector>

#include "skeleton/Event.h"
#include "skeleton/TrackEntry.h"

namespace skeleton {

class Animation;
class AnimationStateData;
class Skeleton;

class AnimationState {
public:
    // data must outlive the state.
    explicit AnimationState(AnimationStateData& data);
    // Frees every entry without calling listeners.
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    AnimationStateData& getData() const { return _data; }

    // Advances every track by dt seconds (times the state's time scale), hands queued entries over
    // and records the listener events of the frame.
    void update(float dt);
    // Poses the skeleton from the tracks (lower tracks first, higher ones over them), then delivers
    // the recorded listener events. Listeners may change the tracks; that shows at the next apply.
    void apply(Skeleton& skeleton);
    // The two halves of apply, for callers that update world transforms before listeners run.
    void applyPose(Skeleton& skeleton);
    void deliverEvents();

    // Replaces the track's entry (and drops its queue). Null (and a log line) for an unknown name.
    TrackEntry* setAnimation(int trackIndex, const std::string& animationName, bool loop);
    TrackEntry* setAnimation(int trackIndex, const Animation* animation, bool loop);
    // Queues after the track's last entry. delay > 0: that many seconds of the previous entry's track
    // time after it started; delay <= 0: when the previous entry completes (the end of its current
    // loop when looping), earlier by the mix duration, plus delay.
    TrackEntry* addAnimation(int trackIndex, const std::string& animationName, bool loop, float delay);
    TrackEntry* addAnimation(int trackIndex, const Animation* animation, bool loop, float delay);
    // Ends the entries of the track; the skeleton keeps its pose.
    void clearTrack(int trackIndex);
    void clearTracks();

    TrackEntry* getCurrent(int trackIndex) const;
    int getTrackCount() const { return static_cast<int>(_tracks.size()); }

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float scale) { _timeScale = scale; }

    // Global listeners: called for every entry after the entry's own listener.
    TrackListeners& getListeners() { return _listeners; }

    // Tracks above this are refused (a log line), so a bad index cannot exhaust memory.
    static constexpr int MAX_TRACKS = 100000;

private:
    struct Pending {
        EventType type;
        TrackEntry* entry;
        Event event;
    };

    const Animation* findAnimation(const std::string& name) const;
    TrackEntry* newEntry(int trackIndex, const Animation* animation, bool loop, TrackEntry* last);
    bool validTrack(int trackIndex, const char* what) const;
    TrackEntry** trackSlot(int trackIndex);
    void setCurrent(int trackIndex, TrackEntry* entry);
    void collectTimeEvents(TrackEntry* entry, float to);
    void disposeQueue(TrackEntry* entry);
    void disposeChain(TrackEntry* entry);
    void queue(EventType type, TrackEntry* entry);
    void drain();
    void finishApply();
    void applyTrack(Skeleton& skeleton, TrackEntry* current, bool fromSetup);
    static void freeEntry(TrackEntry* entry);

    AnimationStateData& _data;
    std::vector<TrackEntry*> _tracks;
    std::vector<Pending> _pending;
    bool _draining = false;
    float _timeScale = 1.0f;

    // Scratch space of applyTrack, kept between frames to avoid allocations.
    struct Scratch;
    Scratch* _scratch = nullptr;

    TrackListeners _listeners;
};

} // namespace skeleton
