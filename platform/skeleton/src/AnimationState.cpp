/*
 * Plays animations on numbered tracks, crossfading from one entry to the next, and reports
 * progress to listeners. Setting, adding or clearing animations and update only change entries and
 * append to _pending; no listener runs there. apply then poses the tracks in index order, retires
 * entries that are done, and drains _pending, which runs the listeners and frees disposed entries.
 * An entry pointer therefore stays usable until its Dispose has been delivered. Call update before
 * apply in each frame, so that the pose shows the new times.
 */
#include "skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "PoseProperty.h"
#include "skeleton/Animation.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "stage/base/Log.h"

namespace skeleton {

namespace {
// A frame that spans more loops than this only reports the last ones.
constexpr int MAX_LOOPS_PER_UPDATE = 100;
} // namespace

// Working arrays for applyTrack, indexed by property and kept between calls to avoid allocating
// every frame. A property counts as touched or keyed only when its stamp equals the present
// counter, so raising the counter empties the whole set without clearing an array.
struct AnimationState::Scratch {
    std::vector<detail::PropertyValue> base;
    std::vector<detail::PropertyValue> current;
    std::vector<unsigned> touchedStamp;
    std::vector<unsigned> keyedStamp;
    std::vector<int> touched;
    std::vector<TrackEntry*> chain;
    unsigned stamp = 0;
    unsigned keyStamp = 0;

    void resize(int count) {
        // Everything restarts only when the property count changes. Counters are raised before
        // use, so a zero stamp never matches after this reset.
        if (static_cast<int>(base.size()) == count) return;
        base.assign(count, {});
        current.assign(count, {});
        touchedStamp.assign(count, 0);
        keyedStamp.assign(count, 0);
        stamp = keyStamp = 0;
    }
};

// Moving _lastTime along keeps collectTimeEvents from firing every key between the old and the new
// time.
void TrackEntry::setTrackTime(float time) {
    _trackTime = time;
    _lastTime = time;
}

float TrackEntry::getAnimationTime() const {
    if (_loop && _animationEnd > 0.0f) return std::fmod(_trackTime, _animationEnd);
    return std::min(_trackTime, _animationEnd);
}

AnimationState::AnimationState(AnimationStateData& data) : _data(data), _scratch(new Scratch()) {}

// Frees entries without calling listeners. Entries with a pending Dispose were already unlinked
// from their track, so the track walks and the walk over _pending do not free the same one twice.
AnimationState::~AnimationState() {
    for (TrackEntry* current : _tracks) {
        if (!current) continue;
        for (TrackEntry* e = current->_next; e;) {
            TrackEntry* next = e->_next;
            freeEntry(e);
            e = next;
        }
        for (TrackEntry* e = current; e;) {
            TrackEntry* from = e->_mixingFrom;
            freeEntry(e);
            e = from;
        }
    }
    for (const Pending& p : _pending)
        if (p.type == EventType::Dispose) freeEntry(p.entry);
    delete _scratch;
}

void AnimationState::freeEntry(TrackEntry* entry) {
    delete entry;
}

bool AnimationState::validTrack(int trackIndex, const char* what) const {
    if (trackIndex >= 0 && trackIndex <= MAX_TRACKS) return true;
    stage::log("skeleton: \"%s\": %s: bad track %d",
               _data.getSkeletonData() ? _data.getSkeletonData()->name.c_str() : "", what, trackIndex);
    return false;
}

// Expects an index that validTrack accepted. The returned pointer is good only until _tracks grows
// again.
TrackEntry** AnimationState::trackSlot(int trackIndex) {
    if (static_cast<size_t>(trackIndex) >= _tracks.size()) _tracks.resize(trackIndex + 1, nullptr);
    return &_tracks[trackIndex];
}

TrackEntry* AnimationState::getCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= _tracks.size()) return nullptr;
    return _tracks[trackIndex];
}

TrackEntry* AnimationState::newEntry(int trackIndex, const Animation* animation, bool loop,
                                     TrackEntry* last) {
    TrackEntry* entry = new TrackEntry();
    entry->_animation = animation;
    entry->_trackIndex = trackIndex;
    entry->_loop = loop;
    entry->_animationEnd = animation->getDuration();
    entry->_mixDuration = last ? _data.getMix(last->_animation, animation) : 0.0f;
    return entry;
}

void AnimationState::queue(EventType type, TrackEntry* entry) {
    _pending.push_back({type, entry, Event()});
}

// Makes entry the track's current one and hangs the old one under it as _mixingFrom. The old entry
// gets its End here, although it may still be posed while it fades; its Dispose comes later, from
// finishApply. An old entry that was never posed is cut out of the chain, and the new one inherits
// what it was mixing from.
void AnimationState::setCurrent(int trackIndex, TrackEntry* entry) {
    TrackEntry** slot = trackSlot(trackIndex);
    TrackEntry* current = *slot;
    if (current) {
        queue(EventType::Interrupt, current);
        queue(EventType::End, current);
        if (!current->_applied) {
            // Never posed: there is nothing of it to mix out of.
            entry->_mixingFrom = current->_mixingFrom;
            current->_mixingFrom = nullptr;
            queue(EventType::Dispose, current);
        } else {
            entry->_mixingFrom = current;
        }
    }
    *slot = entry;
    queue(EventType::Start, entry);
}

const Animation* AnimationState::findAnimation(const std::string& name) const {
    SkeletonData* data = _data.getSkeletonData();
    const Animation* animation = data ? data->findAnimation(name) : nullptr;
    if (!animation)
        stage::log("skeleton: \"%s\": animation \"%s\" not found", data ? data->name.c_str() : "",
                   name.c_str());
    return animation;
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const std::string& animationName, bool loop) {
    const Animation* animation = findAnimation(animationName);
    return animation ? setAnimation(trackIndex, animation, loop) : nullptr;
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const Animation* animation, bool loop) {
    if (!animation || !validTrack(trackIndex, "setAnimation")) return nullptr;
    TrackEntry* current = getCurrent(trackIndex);
    if (current) {
        // The queued entries are only marked for disposal, so their links can still be walked;
        // detaching them keeps the track from reaching entries that drain will free.
        disposeQueue(current->_next);
        current->_next = nullptr;
    }
    TrackEntry* entry = newEntry(trackIndex, animation, loop, current);
    setCurrent(trackIndex, entry);
    return entry;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const std::string& animationName, bool loop,
                                         float delay) {
    const Animation* animation = findAnimation(animationName);
    return animation ? addAnimation(trackIndex, animation, loop, delay) : nullptr;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const Animation* animation, bool loop, float delay) {
    if (!animation || !validTrack(trackIndex, "addAnimation")) return nullptr;
    TrackEntry* last = getCurrent(trackIndex);
    while (last && last->_next)
        last = last->_next;
    TrackEntry* entry = newEntry(trackIndex, animation, loop, last);
    // On an empty track the entry becomes current at once and its Start is queued now, even if the
    // delay then holds back its time and pose.
    if (!last) {
        setCurrent(trackIndex, entry);
        entry->_delay = std::max(0.0f, delay);
        return entry;
    }
    last->_next = entry;
    // Zero or less counts from the predecessor's end, less the mix, so the fade finishes as that
    // animation ends. For a looping predecessor it is the end of the loop now playing: duration 2
    // at track time 5 gives 2 * (1 + 2) = 6, and a mix of 0.2 makes the delay 5.8.
    if (delay <= 0.0f) {
        float duration = last->_animationEnd, end = duration;
        if (last->_loop && duration > 0.0f) end = duration * (1.0f + std::floor(last->_trackTime / duration));
        delay += end - entry->_mixDuration;
    }
    entry->_delay = std::max(0.0f, delay);
    return entry;
}

void AnimationState::disposeQueue(TrackEntry* entry) {
    for (; entry; entry = entry->_next)
        queue(EventType::Dispose, entry);
}

void AnimationState::disposeChain(TrackEntry* entry) {
    for (; entry; entry = entry->_mixingFrom)
        queue(EventType::Dispose, entry);
}

// Queued entries get only a Dispose because they never started, and entries still fading out had
// their End when they were replaced. The skeleton keeps its last pose.
void AnimationState::clearTrack(int trackIndex) {
    TrackEntry* current = getCurrent(trackIndex);
    if (!current) return;
    _tracks[trackIndex] = nullptr;
    disposeQueue(current->_next);
    current->_next = nullptr;
    queue(EventType::End, current);
    disposeChain(current);
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < _tracks.size(); ++i)
        clearTrack(static_cast<int>(i));
}

// Queues the event keys and completions between the last counted time and to. The interval
// excludes its start, so a key hit exactly at the end of one frame does not fire again in the
// next; the first interval includes it, so a key at time 0 fires.
void AnimationState::collectTimeEvents(TrackEntry* entry, float to) {
    float from = entry->_lastTime;
    bool fresh = entry->_fresh;
    entry->_lastTime = to;
    entry->_fresh = false;
    if (to < from) return;
    float end = entry->_animationEnd;
    const Timeline* events = entry->_animation->getEventTimeline();
    auto passed = [&](float t) { return (fresh ? t >= from : t > from) && t <= to; };
    auto fire = [&](float base) {
        if (!events) return;
        for (const Event& e : events->events)
            if (e.time <= end && passed(base + e.time)) _pending.push_back({EventType::Event, entry, e});
    };
    if (entry->_loop && end > 0.0f) {
        // Keys repeat every loop: each occurrence inside (from, to] fires, then the loop's completion.
        double first = std::floor(std::max(0.0f, from) / end), last = std::floor(to / end);
        first = std::max(first, last - MAX_LOOPS_PER_UPDATE);
        // With an end of 1, going from 0.9 to 2.1 visits loops 0, 1 and 2: keys in (0.9, 1], a
        // completion at 1, keys up to 2, a completion at 2, then keys up to 2.1.
        for (double m = first; m <= last; m += 1.0) {
            fire(static_cast<float>(m * end));
            float loopEnd = static_cast<float>((m + 1.0) * end);
            if (loopEnd > from && loopEnd <= to) queue(EventType::Complete, entry);
        }
        return;
    }
    fire(0.0f);
    // Track time runs on past the end, but only one interval contains the end, so this completes
    // once. A looping entry with an end of 0 also lands here.
    if (passed(end)) queue(EventType::Complete, entry);
}

void AnimationState::update(float dt) {
    dt *= _timeScale;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* current = _tracks[i];
        if (!current) continue;
        float delta = dt;
        // A waiting entry uses up its delay first and plays only the remainder: a delay of 0.5 and
        // a step of 0.7 leave 0.2 to play.
        if (current->_delay > 0.0f) {
            current->_delay -= delta;
            if (current->_delay > 0.0f) continue;
            delta = -current->_delay;
            current->_delay = 0.0f;
        }
        current->_trackTime += delta * current->_timeScale;
        // Entries fading out keep moving, but their event keys are no longer collected.
        for (TrackEntry* e = current; e->_mixingFrom; e = e->_mixingFrom) {
            e->_mixTime += delta;
            e->_mixingFrom->_trackTime += delta * e->_mixingFrom->_timeScale;
        }
        // Repeats because one long step can pass several queued entries. The time past the delay
        // is turned back into unscaled seconds for the successor: at track time 1.3, delay 1.0 and
        // time scale 2, over is 0.15, which starts both its track time and its mix.
        for (;;) {
            TrackEntry* next = current->_next;
            if (next && current->_trackTime >= next->_delay) {
                // The queued entry takes over at its delay; it has already played the time past it.
                collectTimeEvents(current, next->_delay);
                float over = current->_timeScale > 0.0f
                                 ? (current->_trackTime - next->_delay) / current->_timeScale
                                 : 0.0f;
                current->_next = nullptr;
                next->_delay = 0.0f;
                next->_trackTime = over * next->_timeScale;
                next->_lastTime = 0.0f;
                next->_mixTime = over;
                setCurrent(static_cast<int>(i), next);
                current = next;
                continue;
            }
            collectTimeEvents(current, current->_trackTime);
            // Only marked here, so that apply can still pose the final frame before finishApply
            // empties the track.
            if (!current->_loop && !current->_next && current->_trackTime >= current->_animationEnd)
                current->_finished = true;
            break;
        }
    }
}

void AnimationState::applyTrack(Skeleton& skeleton, TrackEntry* current, bool fromSetup) {
    Scratch& s = *_scratch;
    s.chain.clear();
    for (TrackEntry* e = current; e; e = e->_mixingFrom)
        s.chain.push_back(e);
    ++s.stamp;
    s.touched.clear();
    // Oldest entry first: each newer one blends over what the older ones left, by its mix progress.
    // What a newer entry does not key moves back towards the base (setup pose on the first track).
    for (auto it = s.chain.rbegin(); it != s.chain.rend(); ++it) {
        TrackEntry* e = *it;
        float alpha = 1.0f;
        // The oldest entry has nothing under it and applies in full. Elsewhere a mix time of 0.1
        // out of 0.4 gives 0.25, and a zero duration gives 1 without dividing.
        if (e->_mixingFrom && e->_mixDuration > 0.0f) alpha = std::min(1.0f, e->_mixTime / e->_mixDuration);
        ++s.keyStamp;
        float time = e->getAnimationTime();
        for (const Timeline& timeline : e->_animation->getTimelines()) {
            int p = detail::propertyOf(timeline, skeleton);
            if (p < 0) continue;
            // The base is read once per property and track, before anything is written, so all
            // entries of the chain blend against the same value.
            if (s.touchedStamp[p] != s.stamp) {
                s.touchedStamp[p] = s.stamp;
                detail::readProperty(skeleton, p, fromSetup, s.base[p]);
                s.current[p] = s.base[p];
                s.touched.push_back(p);
            }
            detail::PropertyValue target;
            if (!detail::sampleProperty(timeline, skeleton, time, target)) target = s.base[p];
            detail::mixProperty(detail::kindOf(p, skeleton), s.current[p], target, alpha, false);
            s.keyedStamp[p] = s.keyStamp;
        }
        // Everything touched so far was keyed by the oldest entry itself, so nothing needs to move
        // back.
        if (e == s.chain.back()) continue;
        for (int p : s.touched)
            if (s.keyedStamp[p] != s.keyStamp)
                detail::mixProperty(detail::kindOf(p, skeleton), s.current[p], s.base[p], alpha, true);
    }
    for (int p : s.touched)
        detail::writeProperty(skeleton, p, s.current[p]);
}

// applyPose followed by deliverEvents does the same in two steps, letting the caller do work
// between the pose and the listeners.
void AnimationState::apply(Skeleton& skeleton) {
    applyPose(skeleton);
    drain();
}

void AnimationState::deliverEvents() {
    drain();
}

void AnimationState::applyPose(Skeleton& skeleton) {
    _scratch->resize(detail::propertyCount(skeleton));
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* current = _tracks[i];
        if (!current || current->_delay > 0.0f) continue;
        applyTrack(skeleton, current, i == 0);
    }
    // Retiring waits until all tracks are posed. Even with a zero mix duration the replaced entry
    // is posed once more under the new one, which brings properties that only it keyed back to the
    // base.
    finishApply();
}

void AnimationState::finishApply() {
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* current = _tracks[i];
        if (!current || current->_delay > 0.0f) continue;
        current->_applied = true;
        for (TrackEntry* e = current; e->_mixingFrom; e = e->_mixingFrom) {
            // Everything below a fully mixed entry is hidden by it, so the whole rest of the chain
            // goes, including fades that have not finished.
            if (e->_mixTime >= e->_mixDuration) {
                // Fully mixed in: what it mixed out of is done.
                disposeChain(e->_mixingFrom);
                e->_mixingFrom = nullptr;
                break;
            }
        }
        if (current->_finished && !current->_next) {
            // Played to its end with nothing after it: the track empties and the pose stays.
            _tracks[i] = nullptr;
            queue(EventType::End, current);
            disposeChain(current);
        }
    }
}

void AnimationState::drain() {
    // A listener that calls apply or deliverEvents gets here again; returning leaves its additions
    // to the outer loop, which checks the size anew at each step.
    if (_draining) return;
    _draining = true;
    // Listeners may queue more (by changing tracks); those are delivered in the same pass.
    for (size_t i = 0; i < _pending.size(); ++i) {
        // Copied because a listener may append to _pending and move its storage.
        Pending p = _pending[i];
        TrackEntry* e = p.entry;
        switch (p.type) {
        case EventType::Event: {
            TrackEventListener own = e->_listeners.event, global = _listeners.event;
            if (own) own(e, p.event);
            if (global) global(e, p.event);
            break;
        }
        default: {
            TrackListener TrackListeners::*member =
                p.type == EventType::Start       ? &TrackListeners::start
                : p.type == EventType::Interrupt ? &TrackListeners::interrupt
                : p.type == EventType::End       ? &TrackListeners::end
                : p.type == EventType::Complete  ? &TrackListeners::complete
                                                 : &TrackListeners::dispose;
            // Copies: a listener may replace itself while it runs.
            TrackListener own = e->_listeners.*member, all = _listeners.*member;
            if (own) own(e);
            if (all) all(e);
            // Freed only after both listeners have run, since they receive the entry.
            if (p.type == EventType::Dispose) freeEntry(e);
            break;
        }
        }
    }
    _pending.clear();
    _draining = false;
}

} // namespace skeleton
