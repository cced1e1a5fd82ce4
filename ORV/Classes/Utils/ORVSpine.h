#pragma once
// Loads a skeleton by its name alone: spine_{chapter}_p{page}_{thing} lives in
// "Spines/{chapter}/p{page}/" as {name}.json with {name}.atlas.

#include <string>

namespace skeleton {
class SkeletonAnimation;
}

class ORVSpine {
public:
    // With an empty `fileName` the files follow `name` (the atlas follows `atlasName` instead when
    // it is given) and the node gets `scale`; otherwise they are "Spines/{fileName}.json" and
    // ".atlas" and the node keeps scale 1. Autoreleased, not yet in a scene; null (logged) for a
    // name off the convention or files the runtime cannot read.
    static skeleton::SkeletonAnimation* loadSpineNamed(const std::string& name, float scale = 1.0f,
                                                       const std::string& atlasName = "",
                                                       const std::string& fileName = "");

    // The folder of a conventional name ("Spines/valdemar/p10/"), or "" when the name is off it.
    static std::string folderOfName(const std::string& name);
};
