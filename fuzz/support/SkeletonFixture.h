#pragma once
// Skeleton fuzzing's fixed half: an atlas that holds every region any skeleton of the demo book
// names (so a mutated book skeleton still finds its regions), with a small made-up page texture,
// and the posing and stepping of loaded data.

#include "skeleton/Atlas.h"

namespace skeleton {
class SkeletonData;
}

namespace orvfuzz {

// Texture loader for fuzzed atlases: a small texture for any page, no file read.
stage::RefPtr<stage::Ref> madeUpPage(const std::string& imagePath, skeleton::AtlasPage& page);
// Built at the first call from the book's atlas files; kept for the process.
skeleton::Atlas* everyBookRegion();
// Shows the skeleton in the running scene, plays every animation (and skin) for a few frames,
// asks its bounds and hit test, then removes it.
void poseAndStep(skeleton::SkeletonData* data);

} // namespace orvfuzz
