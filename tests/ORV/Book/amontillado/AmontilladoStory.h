#pragma once
// What the amontillado tests add to the story fixture: scene files of their own shown as a page,
// and skeleton data read back.

#include "../StoryFixture.h"
#include "skeleton/Animation.h"
#include "skeleton/SkeletonAnimation.h"
#include "stage/testing/Harness.h"

#include <string>

namespace orvtest {

// The tests' own scene file `name` (in fixtures/), shown as page N of amontillado.
template <class T> T* showFixture(Story& story, int page, const std::string& name) {
    story.run.moveTo("amontillado", page);
    return dynamic_cast<T*>(story.run.show(stage::testing::Harness::sourceDir() +
                                           "/tests/ORV/Book/amontillado/fixtures/" + name));
}

// The length of an animation of a skeleton, from its data.
inline float durationOf(const skeleton::SkeletonAnimation* spine, const std::string& animation) {
    const skeleton::Animation* found = spine ? spine->findAnimation(animation) : nullptr;
    return found ? found->getDuration() : 0;
}
// The name of the animation that a track plays, or "" when it is empty.
inline std::string playing(const skeleton::SkeletonAnimation* spine, int track = 0) {
    const skeleton::TrackEntry* entry = spine ? spine->getCurrent(track) : nullptr;
    return entry && entry->getAnimation() ? entry->getAnimation()->getName() : "";
}

} // namespace orvtest
