/*
 * Poses a skeleton from a set of timelines: apply maps the given time into the animation, samples
 * each timeline that has a property there and writes the result.
 */
#include "skeleton/Animation.h"

#include <algorithm>
#include <cmath>

#include "PoseProperty.h"
#include "skeleton/Skeleton.h"

namespace skeleton {

Animation::Animation(std::string name, std::vector<Timeline> timelines)
    : _name(std::move(name)), _timelines(std::move(timelines)) {
    for (const Timeline& t : _timelines) {
        _duration = std::max(_duration, t.duration());
        if (t.type == TimelineType::Event) _events = &t;
    }
}

float Animation::localTime(float trackTime, bool loop) const {
    // With a duration of 2, time 5 becomes 1 when looping and 2 otherwise.
    if (loop && _duration > 0.0f) return std::fmod(trackTime, _duration);
    return std::min(trackTime, _duration);
}

void Animation::apply(Skeleton& skeleton, float time, bool loop) const {
    float t = localTime(time, loop);
    for (const Timeline& timeline : _timelines) {
        int property = detail::propertyOf(timeline, skeleton);
        if (property < 0) continue;
        detail::PropertyValue value;
        // Before the first key there is no sample, so the setup value replaces whatever an earlier
        // pose left.
        if (!detail::sampleProperty(timeline, skeleton, t, value))
            detail::readProperty(skeleton, property, true, value);
        detail::writeProperty(skeleton, property, value);
    }
}

} // namespace skeleton
