#pragma once
// What the tests of amontillado's last pages read of skeletons: the animation playing on a
// track and the lengths the demo book gives.

#include "../../StoryFixture.h"
#include "skeleton/Animation.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/TrackEntry.h"

#include <string>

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

} // namespace orvtest
