#pragma once
// Mix durations between pairs of animations of one skeleton, and the default mix.

#include <map>
#include <string>
#include <utility>

namespace skeleton {

class Animation;
class SkeletonData;

class AnimationStateData {
public:
    // data is retained; it names the animations setMix looks up.
    explicit AnimationStateData(SkeletonData* data);
    ~AnimationStateData();
    AnimationStateData(const AnimationStateData&) = delete;
    AnimationStateData& operator=(const AnimationStateData&) = delete;

    SkeletonData* getSkeletonData() const { return _data; }
    float getDefaultMix() const { return _defaultMix; }
    void setDefaultMix(float seconds) { _defaultMix = seconds < 0.0f ? 0.0f : seconds; }
    // false (and a log line) when either animation is unknown.
    bool setMix(const std::string& fromName, const std::string& toName, float seconds);
    void setMix(const Animation* from, const Animation* to, float seconds);
    // The pair's duration, else the default.
    float getMix(const Animation* from, const Animation* to) const;

private:
    SkeletonData* _data;
    float _defaultMix = 0.0f;
    std::map<std::pair<const Animation*, const Animation*>, float> _mixes;
};

} // namespace skeleton
