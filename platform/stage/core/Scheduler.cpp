/*
 * Calls per-frame updates and interval timers once per update, then runs functions queued from
 * other threads. Entries removed during a pass are only marked, and new ones are flagged fresh, so
 * the lists stay usable while callbacks change them; purge does the real erasing and sorting
 * afterwards. Updates and timers of one target share a TargetState, which holds its pause flag and
 * lives as long as something uses it.
 */
#include "stage/core/Scheduler.h"

#include <algorithm>

namespace stage {

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    _updates.clear();
    _timers.clear();
}

// The paused argument counts only for a target's first entry. Later entries join its current
// state, so adding a timer to a paused target does not wake it.
Scheduler::TargetState& Scheduler::acquireTarget(void* target, bool paused) {
    auto [it, inserted] = _targets.try_emplace(target);
    if (inserted) it->second.paused = paused;
    ++it->second.users;
    return it->second;
}

void Scheduler::releaseTarget(const void* target) {
    auto it = _targets.find(target);
    // Each acquireTarget needs exactly one release; when the last user goes, the pause flag is
    // forgotten with it.
    if (it != _targets.end() && --it->second.users <= 0) _targets.erase(it);
}

// ---- Updates -----------------------------------------------------------------------------

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc callback) {
    // A target has at most one live update. Scheduling it again swaps the callback and perhaps the
    // priority, and leaves its pause state as it was.
    auto found = _updateByTarget.find(target);
    if (found != _updateByTarget.end()) {
        UpdateEntry* entry = found->second;
        entry->callback = std::move(callback);
        if (entry->priority != priority) {
            entry->priority = priority;
            _needsPurge = true; // re-sorted in purge()
            _unsorted = true;
            if (!_updating) purge();
        }
        return;
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->callback = std::move(callback);
    entry->order = _updateOrder++;
    entry->fresh = _updating;
    acquireTarget(target, paused);
    _updateByTarget[target] = entry.get();
    // With priorities -1, 0, 0, 5 in the list, a new 0 goes in at index 3. This matches what purge
    // would produce, because the new entry has the highest order number.
    if (!_updating && !_needsPurge) {
        // The list is in order: the newest entry goes after every one of its priority or lower,
        // without sorting the whole list again (a page of thousands of nodes schedules each).
        auto at = std::upper_bound(_updates.begin(), _updates.end(), priority,
                                   [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
        _updates.insert(at, std::move(entry));
        return;
    }
    // During a pass the entry is appended, since inserting in the middle would shift the indices
    // update is walking.
    _updates.push_back(std::move(entry));
    _needsPurge = true;
    _unsorted = true;
    if (!_updating) purge();
}

void Scheduler::unscheduleUpdate(void* target) {
    auto found = _updateByTarget.find(target);
    if (found == _updateByTarget.end()) return;
    // The entry may be the one running now, so it is marked and left in place. Dropping it from
    // the map at once lets the same target be scheduled again within the pass.
    found->second->removed = true;
    _updateByTarget.erase(found);
    _needsPurge = true;
    if (!_updating) purge();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return _updateByTarget.count(target) != 0;
}

// ---- Timers ------------------------------------------------------------------------------

Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key, SEL_SCHEDULE selector) {
    for (auto& timer : _timers) {
        if (timer->removed || timer->target != target) continue;
        // Timers are told apart by selector if one is given, otherwise by key. A keyed search
        // passes over selector timers, so the two kinds never replace each other.
        if (selector ? timer->selector == selector : (!timer->selector && timer->key == key))
            return timer.get();
    }
    return nullptr;
}

void Scheduler::removeTimer(Timer* timer) {
    if (!timer || timer->removed) return;
    timer->removed = true;
    _needsPurge = true;
    if (!_updating) purge();
}

void Scheduler::addTimer(std::unique_ptr<Timer> timer, bool paused) {
    // A live timer with the same identity is replaced, not doubled, and its elapsed time and run
    // count are lost.
    removeTimer(findTimer(timer->target, timer->key, timer->selector));
    timer->useDelay = timer->delay > 0;
    timer->fresh = _updating;
    acquireTarget(timer->target, paused);
    _timers.push_back(std::move(timer));
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!callback || !target) return;
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    // Negative intervals become 0, which fire treats as once per frame.
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    addTimer(std::move(timer), paused);
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat, float delay,
                         bool paused) {
    if (!selector || !target) return;
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->selector = selector;
    // The target is captured as a raw pointer and not retained, so its timers must be unscheduled
    // before it is destroyed.
    timer->callback = [target, selector](float dt) { (target->*selector)(dt); };
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    addTimer(std::move(timer), paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    removeTimer(findTimer(target, key, nullptr));
}

void Scheduler::unschedule(SEL_SCHEDULE selector, const Ref* target) {
    if (selector) removeTimer(findTimer(target, std::string(), selector));
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    // The cast is needed because findTimer is not const; the search itself changes nothing.
    return const_cast<Scheduler*>(this)->findTimer(target, key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return selector && const_cast<Scheduler*>(this)->findTimer(target, std::string(), selector) != nullptr;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& timer : _timers)
        if (timer->target == target && !timer->removed) {
            timer->removed = true;
            _needsPurge = true;
        }
    auto found = _updateByTarget.find(target);
    if (found != _updateByTarget.end()) {
        found->second->removed = true;
        _updateByTarget.erase(found);
        _needsPurge = true;
    }
    if (!_updating) purge();
}

void Scheduler::unscheduleAll() {
    for (auto& timer : _timers)
        timer->removed = true;
    for (auto& entry : _updates) {
        // Updates at PRIORITY_SYSTEM survive, while timers do not. Entries already removed are
        // skipped because their target may have a newer entry in the map, which erasing by target
        // would lose.
        if (entry->priority == PRIORITY_SYSTEM || entry->removed) continue;
        entry->removed = true;
        _updateByTarget.erase(entry->target);
    }
    _needsPurge = true;
    if (!_updating) purge();
}

// ---- Pause -------------------------------------------------------------------------------

void Scheduler::pauseTarget(void* target) {
    // Has no effect on a target with nothing scheduled, as there is no state to hold the flag.
    auto it = _targets.find(target);
    if (it != _targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = _targets.find(target);
    if (it != _targets.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && it->second.paused;
}

// ---- Frame -------------------------------------------------------------------------------

void Scheduler::purge() {
    _needsPurge = false;
    auto deadUpdate = [this](const std::unique_ptr<UpdateEntry>& e) {
        if (!e->removed) return false;
        releaseTarget(e->target);
        return true;
    };
    // remove_if applies the test once per element, so each dead entry releases its target exactly
    // once.
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), deadUpdate), _updates.end());
    if (_unsorted)
        std::stable_sort(_updates.begin(), _updates.end(), [](const auto& a, const auto& b) {
            // An entry whose priority was changed keeps its old order number, so it lines up among
            // its new equals by when it was first scheduled.
            return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
        });
    _unsorted = false;
    auto deadTimer = [this](const std::unique_ptr<Timer>& t) {
        if (!t->removed) return false;
        releaseTarget(t->target);
        return true;
    };
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), deadTimer), _timers.end());
}

// Relies on update having set _updating: a callback that removes this timer then only marks it,
// and the reference stays valid.
void Scheduler::fire(Timer& timer, float dt) {
    const bool forever = timer.repeat == REPEAT_FOREVER;
    auto finishedRun = [&]() {
        ++timer.timesExecuted;
        // The repeat count is in addition to the first run, so repeat 2 means three calls. A run
        // after the delay counts as one of them.
        if (!forever && timer.timesExecuted > timer.repeat) {
            timer.removed = true;
            _needsPurge = true;
            return true;
        }
        return timer.removed;
    };

    // With delay 0.5, interval 0.25 and a step of 1.125, the delay run leaves 0.625, two interval
    // runs follow, and 0.125 carries over to the next frame.
    timer.elapsed += dt;
    if (timer.useDelay) {
        if (timer.elapsed < timer.delay) return;
        timer.useDelay = false;
        timer.elapsed -= timer.delay;
        // Copy: the callback may replace or remove this timer.
        SchedulerFunc callback = timer.callback;
        callback(static_cast<float>(timer.delay));
        if (finishedRun()) return;
    }
    if (timer.interval <= 0) {
        SchedulerFunc callback = timer.callback;
        float step = static_cast<float>(timer.elapsed);
        // Reset before the call, so each run receives just the time since the previous one.
        timer.elapsed = 0;
        callback(step);
        finishedRun();
        return;
    }
    // A long frame makes several calls of one interval each, so the number of runs follows the
    // time passed, not the frame rate.
    while (timer.elapsed >= timer.interval) {
        timer.elapsed -= timer.interval;
        SchedulerFunc callback = timer.callback;
        callback(static_cast<float>(timer.interval));
        if (finishedRun()) return;
    }
}

void Scheduler::update(float dt) {
    _updating = true;
    // Scaled once here, so updates and timers slow down or speed up together.
    dt *= _timeScale;

    // Updates: entries added during this pass are fresh and wait for the next frame.
    const std::size_t updateCount = _updates.size();
    // Indexed, not iterated, because a callback may append to the vector and make it reallocate.
    // The entry pointer stays valid, as entries are held by unique_ptr.
    for (std::size_t i = 0; i < updateCount && i < _updates.size(); ++i) {
        UpdateEntry* entry = _updates[i].get();
        if (entry->removed || entry->fresh) continue;
        if (isTargetPaused(entry->target)) continue;
        // A copy keeps the running function alive if it reschedules its target, which overwrites
        // entry->callback.
        SchedulerFunc callback = entry->callback;
        callback(dt);
    }

    const std::size_t timerCount = _timers.size();
    for (std::size_t i = 0; i < timerCount && i < _timers.size(); ++i) {
        Timer* timer = _timers[i].get();
        if (timer->removed || timer->fresh) continue;
        if (isTargetPaused(timer->target)) continue;
        fire(*timer, dt);
    }

    for (auto& entry : _updates)
        entry->fresh = false;
    for (auto& timer : _timers)
        timer->fresh = false;
    // Cleared before purge and the queue, so functions run below can schedule and unschedule with
    // immediate effect.
    _updating = false;
    if (_needsPurge) purge();

    runMainThreadQueue();
}

void Scheduler::runOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    // The mutex guards only the queue. The rest of the scheduler has no lock, so other threads
    // should reach it through this call.
    std::lock_guard<std::mutex> lock(_queueMutex);
    _mainThreadQueue.push_back(std::move(fn));
}

void Scheduler::runMainThreadQueue() {
    std::vector<std::function<void()>> queue;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Taking the whole queue keeps the lock short, and a function that queues another does not
        // deadlock; the new one waits for the next update.
        queue.swap(_mainThreadQueue);
    }
    for (auto& fn : queue)
        fn();
}

// Other threads may add to the queue right after the lock is released, so the number is only a
// snapshot.
std::size_t Scheduler::pendingMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(_queueMutex);
    return _mainThreadQueue.size();
}

} // namespace stage
