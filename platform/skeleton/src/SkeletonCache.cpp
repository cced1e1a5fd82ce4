/*
 * Shares atlases and skeleton data between nodes, so a file is parsed once per atlas and scale.
 * Lookups go by full path and stamp the entry with a rising counter; a miss loads the file, stores
 * it and trims old entries that only the cache still holds. Skeleton data holds its atlas, so data
 * is trimmed or dropped before atlases throughout.
 */
#include "skeleton/SkeletonCache.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "FileText.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

namespace skeleton {

namespace {

// The reference held here is the cache's own, so a count of 1 means nobody outside uses the
// object.
template <class T> struct Entry {
    stage::RefPtr<T> object;
    unsigned long lastUse = 0;
};

// The atlas pointer in the data key stays valid because the cached data itself holds that atlas.
struct Caches {
    std::map<std::string, Entry<Atlas>> atlases;
    std::map<std::tuple<std::string, const Atlas*, float>, Entry<SkeletonData>> data;
    unsigned long clock = 0;
};

Caches& caches() {
    static Caches c;
    return c;
}

// Keeps at most keep entries that only the cache holds, dropping the least recently used.
template <class Map> void trim(Map& map, int keep) {
    std::vector<typename Map::iterator> unused;
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->second.object->getReferenceCount() == 1) unused.push_back(it);
    // With 5 unused entries and a keep of 2, the loop below erases the three with the lowest
    // lastUse. Entries in use do not count towards the limit.
    if (static_cast<int>(unused.size()) <= keep) return;
    std::sort(unused.begin(), unused.end(),
              [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
    for (size_t i = 0; i + keep < unused.size(); ++i)
        map.erase(unused[i]);
}

// The engine's texture cache may have been torn down and made anew (a new director, a lost
// context): an atlas whose page textures it no longer knows is loaded again.
bool texturesCurrent(const Atlas& atlas) {
    for (const auto& page : atlas.getPages()) {
        auto* texture = dynamic_cast<stage::Texture2D*>(page->texture.get());
        // Pages without a 2D texture or without a path cannot be compared with the texture cache
        // and count as current.
        if (texture && !texture->getPath().empty() &&
            stage::TextureCache::getInstance()->getTextureForKey(texture->getPath()) != texture)
            return false;
    }
    return true;
}

// Data built on this atlas points into its regions, so it leaves the cache as well. Nodes still
// using either keep them through their own references.
void dropAtlas(Caches& c, std::map<std::string, Entry<Atlas>>::iterator it) {
    const Atlas* atlas = it->second.object.get();
    for (auto d = c.data.begin(); d != c.data.end();)
        d = std::get<1>(d->first) == atlas ? c.data.erase(d) : std::next(d);
    c.atlases.erase(it);
}

} // namespace

Atlas* SkeletonCache::getAtlas(const std::string& name) {
    Caches& c = caches();
    std::string path = detail::fullPath(name);
    auto it = c.atlases.find(path);
    // Reloading under the same path gives a new atlas pointer, so later data lookups miss the old
    // entries too.
    if (it != c.atlases.end() && !texturesCurrent(*it->second.object)) {
        dropAtlas(c, it);
        it = c.atlases.end();
    }
    if (it != c.atlases.end()) {
        it->second.lastUse = ++c.clock;
        return it->second.object.get();
    }
    Atlas* atlas = Atlas::createFromFile(path);
    if (!atlas) return nullptr;
    c.atlases[path] = {atlas, ++c.clock};
    trim(c.atlases, KEEP_UNUSED);
    return atlas;
}

SkeletonData* SkeletonCache::getSkeletonData(const std::string& jsonName, Atlas* atlas, float scale) {
    Caches& c = caches();
    std::string jsonPath = detail::fullPath(jsonName);
    // Scale is part of the key because it is baked into the positions while reading.
    auto key = std::make_tuple(jsonPath, static_cast<const Atlas*>(atlas), scale);
    auto it = c.data.find(key);
    if (it != c.data.end()) {
        it->second.lastUse = ++c.clock;
        return it->second.object.get();
    }
    SkeletonJson json(atlas, scale);
    SkeletonData* data = json.readSkeletonDataFile(jsonPath);
    // Failures are not stored, so the next call tries the file again.
    if (!data) return nullptr;
    c.data[key] = {data, ++c.clock};
    data->release(); // the cache's RefPtr holds it now
    // Data goes first: dropping it releases its hold on an atlas, which can then be trimmed by the
    // next call.
    trim(c.data, KEEP_UNUSED);
    trim(c.atlases, KEEP_UNUSED);
    return data;
}

SkeletonData* SkeletonCache::getSkeletonData(const std::string& jsonPath, const std::string& atlasPath,
                                             float scale) {
    Atlas* atlas = getAtlas(atlasPath);
    if (!atlas) return nullptr;
    return getSkeletonData(jsonPath, atlas, scale);
}

// Keeps what is in use outside the cache, whereas clear lets go of everything.
void SkeletonCache::removeUnused() {
    Caches& c = caches();
    trim(c.data, 0);
    trim(c.atlases, 0);
}

void SkeletonCache::clear() {
    Caches& c = caches();
    c.data.clear();
    c.atlases.clear();
}

int SkeletonCache::getAtlasCount() {
    return static_cast<int>(caches().atlases.size());
}

int SkeletonCache::getSkeletonDataCount() {
    return static_cast<int>(caches().data.size());
}

} // namespace skeleton
