#pragma once
// A named animation: its timelines and its duration (the time of its last key).

#include <string>
#include <vector>

#include "skeleton/Timeline.h"

namespace skeleton {

class Skeleton;

class Animation {
public:
    Animation(std::string name, std::vector<Timeline> timelines);

    const std::string& getName() const { return _name; }
    float getDuration() const { return _duration; }
    const std::vector<Timeline>& getTimelines() const { return _timelines; }
    // The event keys, null when the animation has none.
    const Timeline* getEventTimeline() const { return _events; }

    // Poses the skeleton at time with full weight over its setup values; properties the animation
    // does not key are left alone. Events are not fired here (the animation state does that).
    void apply(Skeleton& skeleton, float time, bool loop) const;
    // The time inside the animation for a track time: wrapped when looping, clamped otherwise.
    float localTime(float trackTime, bool loop) const;

private:
    std::string _name;
    std::vector<Timeline> _timelines;
    float _duration = 0.0f;
    const Timeline* _events = nullptr;
};

} // namespace skeleton
