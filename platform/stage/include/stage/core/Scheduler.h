#pragma once
// The scheduler: per-frame updates by priority, timed callbacks by key or member function,
// pause per target, time scale, and the queue of functions to run on the main thread.

#include "stage/base/Ref.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

using SchedulerFunc = std::function<void(float)>;
using SEL_SCHEDULE = void (Ref::*)(float);

class Scheduler : public Ref {
public:
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    static constexpr int PRIORITY_NON_SYSTEM_MIN = INT_MIN + 1;
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    Scheduler();
    ~Scheduler() override;

    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Runs one frame: updates (lowest priority first), then timed callbacks, then the
    // main-thread queue. Callbacks scheduled during a frame first run on the next one.
    void update(float dt);

    // ---- Per-frame updates ---------------------------------------------------------------
    // One update per target; scheduling again changes the callback and priority.
    void scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc callback);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    // ---- Timed callbacks -------------------------------------------------------------------
    // interval 0 runs every frame; repeat n gives n + 1 runs (REPEAT_FOREVER: until
    // unscheduled); the first run comes `delay` seconds after scheduling, or one interval after
    // it when delay is 0. Scheduling the same key (or selector) on a target again replaces it.
    void schedule(SchedulerFunc callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(SchedulerFunc callback, void* target, float interval, bool paused, const std::string& key);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unschedule(const std::string& key, const void* target);
    void unschedule(SEL_SCHEDULE selector, const Ref* target);
    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

    // Everything of a target: its update and its timed callbacks. Safe from the target's destructor.
    void unscheduleAllForTarget(const void* target);
    // Everything except the system-priority updates.
    void unscheduleAll();

    // A paused target keeps its callbacks but runs none of them. New callbacks of a target
    // that is already known take its pause state.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Thread-safe: runs `fn` on the main thread at the next frame, in posting order.
    void runOnMainThread(std::function<void()> fn);
    // Runs whatever is queued now (the director calls this through update()).
    void runMainThreadQueue();
    std::size_t pendingMainThreadFunctions() const;

private:
    struct UpdateEntry {
        void* target;
        int priority;
        SchedulerFunc callback;
        uint64_t order;
        bool removed = false;
        bool fresh = true;
    };
    struct Timer {
        void* target;
        std::string key;
        SEL_SCHEDULE selector = nullptr;
        SchedulerFunc callback;
        double interval = 0;
        double delay = 0;
        unsigned repeat = 0;
        double elapsed = 0;
        unsigned timesExecuted = 0;
        bool useDelay = false;
        bool removed = false;
        bool fresh = true;
    };
    struct TargetState {
        bool paused = false;
        int users = 0;
    };

    TargetState& acquireTarget(void* target, bool paused);
    void releaseTarget(const void* target);
    void addTimer(std::unique_ptr<Timer> timer, bool paused);
    Timer* findTimer(const void* target, const std::string& key, SEL_SCHEDULE selector);
    void removeTimer(Timer* timer);
    void purge();
    void fire(Timer& timer, float dt);

    float _timeScale = 1.0f;
    bool _updating = false;
    uint64_t _updateOrder = 0;
    std::vector<std::unique_ptr<UpdateEntry>> _updates;
    std::unordered_map<const void*, UpdateEntry*> _updateByTarget;
    std::vector<std::unique_ptr<Timer>> _timers;
    std::unordered_map<const void*, TargetState> _targets;
    bool _needsPurge = false;
    // The update list may be out of priority order (an entry added during updates, or a
    // priority changed); removals keep it in order.
    bool _unsorted = false;

    mutable std::mutex _queueMutex;
    std::vector<std::function<void()>> _mainThreadQueue;
};

} // namespace stage
