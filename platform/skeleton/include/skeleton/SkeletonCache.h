#pragma once
// Parsed skeleton data and atlases kept by path, so skeletons loaded again and again parse once.

#include <string>

namespace skeleton {

class Atlas;
class SkeletonData;

class SkeletonCache {
public:
    // The cached atlas of path, parsed on first use; null (and a log line) when it cannot be read.
    // The cache keeps a reference: the caller must not release it.
    static Atlas* getAtlas(const std::string& path);
    // The data of the JSON file with that atlas at that scale, parsed on first use.
    static SkeletonData* getSkeletonData(const std::string& jsonPath, Atlas* atlas, float scale);
    // Both at once: the atlas by path, then the data.
    static SkeletonData* getSkeletonData(const std::string& jsonPath, const std::string& atlasPath,
                                         float scale);

    // Drops what nothing else uses. Unused entries beyond a small number are dropped on their own,
    // oldest use first.
    static void removeUnused();
    static void clear();
    static int getAtlasCount();
    static int getSkeletonDataCount();

    // How many unused atlases and skeleton data are kept for a later load.
    static constexpr int KEEP_UNUSED = 16;
};

} // namespace skeleton
