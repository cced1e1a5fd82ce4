#pragma once
// What the tests of amontillado's last pages read of skeletons: the animation playing on a
// track and the lengths the demo book gives.

#include "../../StoryFixture.h"
#include "skeleton/Animation.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/TrackEntry.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

// The animation on the track, or "" when the track is empty.
inline std::string playing(const skeleton::SkeletonAnimation* spine, int track = 0) {
    const skeleton::TrackEntry* entry = spine ? spine->getCurrent(track) : nullptr;
    return entry && entry->getAnimation() ? entry->getAnimation()->getName() : "";
}

// The animation's length in seconds, from the skeleton's data.
inline float lengthOf(const skeleton::SkeletonAnimation* spine, const std::string& animation) {
    const skeleton::Animation* found = spine ? spine->findAnimation(animation) : nullptr;
    EXPECT_NE(found, nullptr) << animation;
    return found ? found->getDuration() : 0;
}

// How many children of the node are skeletons.
inline int skeletonsUnder(const stage::Node* node) {
    int n = 0;
    for (const stage::Node* child : node->getChildren())
        n += skeleton::SkeletonAnimation::isSkeletonAnimation(child) ? 1 : 0;
    return n;
}

// What a flickering light went through, frame by frame.
struct FlickerSeen {
    float low = 1e9f, high = -1e9f;
    std::vector<float> periods; // each new one as it was drawn
};

// Steps `frames` frames; after each, `sample()` gives the light's brightness and its flicker's
// current period.
template <class Sample> FlickerSeen watchFlicker(Story& story, int frames, Sample sample) {
    FlickerSeen seen;
    for (int frame = 0; frame < frames; ++frame) {
        story.frames();
        const std::pair<float, float> now = sample();
        seen.low = std::min(seen.low, now.first);
        seen.high = std::max(seen.high, now.first);
        if (seen.periods.empty() || seen.periods.back() != now.second) seen.periods.push_back(now.second);
    }
    return seen;
}

// The brightness stayed within its bounds and moved by at least `swing`; there were more than
// `periods` periods, each within its bounds.
inline void expectFlicker(const FlickerSeen& seen, float low, float high, float swing, float shortest,
                          float longest, std::size_t periods) {
    EXPECT_GE(seen.low, low);
    EXPECT_LE(seen.high, high);
    EXPECT_GT(seen.high - seen.low, swing) << "it flickers";
    EXPECT_GT(seen.periods.size(), periods);
    for (float period : seen.periods) {
        EXPECT_GE(period, shortest);
        EXPECT_LE(period, longest);
    }
}

} // namespace orvtest
