/*
 * Builds a frame list by formatting successive numbers into a name and looking each up in the
 * shared cache.
 */
#include "Utils/ORVSpriteSheet.h"

#include "stage/render/SpriteFrameCache.h"

#include <cstdio>

#pragma GCC diagnostic ignored "-Wformat-nonliteral"

std::vector<stage::SpriteFrame*> ORVSpriteSheet::getFrames(const char* format, int count, int first) {
    std::vector<stage::SpriteFrame*> frames;
    if (!format) return frames;
    stage::SpriteFrameCache* cache = stage::SpriteFrameCache::getInstance();
    char name[100];
    for (int i = first; i < first + count; ++i) {
        // A negative result means formatting failed, so the buffer holds no dependable name to
        // look up.
        if (std::snprintf(name, sizeof name, format, i) < 0) continue;
        if (stage::SpriteFrame* frame = cache->getSpriteFrameByName(name)) frames.push_back(frame);
    }
    return frames;
}
