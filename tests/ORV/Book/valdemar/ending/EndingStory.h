#pragma once
// What the tests of the last valdemar pages read back besides the story fixture's: skeleton
// tracks, where a skeleton's point stands on the screen, the skeletons a view holds.

#include "../../StoryFixture.h"
#include "skeleton/Animation.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/TrackEntry.h"

#include <string>
#include <vector>

namespace orvtest {

// The animation of a track's current entry, "" when the track is empty.
inline std::string animationOn(const skeleton::SkeletonAnimation* spine, int track = 0) {
    const skeleton::TrackEntry* entry = spine ? spine->getCurrent(track) : nullptr;
    return entry ? entry->getAnimation()->getName() : "";
}

// The screen point of a point in a skeleton's own space (its root at the origin).
inline stage::Vec2 onScreen(const skeleton::SkeletonAnimation* spine, const stage::Vec2& point) {
    return spine->convertToWorldSpace(point);
}

// The centre of a view's skeleton on the screen.
inline stage::Vec2 centreOf(const skeleton::SkeletonAnimation* spine) {
    const stage::Rect box = spine->getBoundingBox();
    return spine->getParent()->convertToWorldSpace(stage::Vec2(box.getMidX(), box.getMidY()));
}

inline std::vector<skeleton::SkeletonAnimation*> skeletonsIn(const stage::Node* node) {
    std::vector<skeleton::SkeletonAnimation*> found;
    for (stage::Node* child : node->getChildren())
        if (skeleton::SkeletonAnimation::isSkeletonAnimation(child))
            found.push_back(static_cast<skeleton::SkeletonAnimation*>(child));
    return found;
}

} // namespace orvtest

namespace orvtest {

// The first node of that name anywhere below `from` (depth first), or null.
inline stage::Node* findBelow(stage::Node* from, const std::string& name) {
    if (!from) return nullptr;
    for (stage::Node* child : from->getChildren()) {
        if (child->getName() == name) return child;
        if (stage::Node* found = findBelow(child, name)) return found;
    }
    return nullptr;
}

} // namespace orvtest
