/*
 * Keeps the mix time in seconds for going from one animation to another, keyed by a pair of
 * animation pointers. The name version looks both up in the skeleton data, retained from
 * constructor to destructor, and passes the pointers on.
 */
#include "skeleton/AnimationStateData.h"

#include "skeleton/SkeletonData.h"
#include "stage/base/Log.h"

namespace skeleton {

AnimationStateData::AnimationStateData(SkeletonData* data) : _data(data) {
    if (_data) _data->retain();
}

AnimationStateData::~AnimationStateData() {
    if (_data) _data->release();
}

bool AnimationStateData::setMix(const std::string& fromName, const std::string& toName, float seconds) {
    const Animation* from = _data ? _data->findAnimation(fromName) : nullptr;
    const Animation* to = _data ? _data->findAnimation(toName) : nullptr;
    if (!from || !to) {
        stage::log("skeleton: \"%s\": cannot mix \"%s\" to \"%s\": animation not found",
                   _data ? _data->name.c_str() : "", fromName.c_str(), toName.c_str());
        return false;
    }
    setMix(from, to, seconds);
    return true;
}

// The pair has a direction: 0.2 for walk to run leaves run to walk at _defaultMix. Setting a pair
// again replaces its time, and a negative time is stored as 0.
void AnimationStateData::setMix(const Animation* from, const Animation* to, float seconds) {
    _mixes[{from, to}] = seconds < 0.0f ? 0.0f : seconds;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    auto it = _mixes.find({from, to});
    return it == _mixes.end() ? _defaultMix : it->second;
}

} // namespace skeleton
