#pragma once
// Reads skeleton data from the JSON skeleton format, resolving regions in an atlas.

#include <string>

namespace skeleton {

class Atlas;
class SkeletonData;

class SkeletonJson {
public:
    // atlas may be null: attachments then have no region (nothing to draw, bounds still work).
    // scale multiplies lengths, positions, sizes and vertices.
    SkeletonJson(Atlas* atlas, float scale = 1.0f) : _atlas(atlas), _scale(scale) {}

    // Returns new data with a reference count of 1 (the caller releases it), or null with a log
    // line naming the file and the reason.
    SkeletonData* readSkeletonDataFile(const std::string& path);
    SkeletonData* readSkeletonData(const std::string& json, const std::string& name);

    // The reason of the last failure ("" after a success).
    const std::string& getError() const { return _error; }

private:
    Atlas* _atlas = nullptr;
    float _scale = 1.0f;
    std::string _error;
};

} // namespace skeleton
