#pragma once
// Animation frames by a name pattern, from the sprite-frame cache.

#include <vector>

namespace stage {
class SpriteFrame;
}

class ORVSpriteSheet {
public:
    // The frames named format % i for i = first .. first + count - 1 (printf style, names of at
    // most 99 characters); names the cache does not hold are left out.
    static std::vector<stage::SpriteFrame*> getFrames(const char* format, int count, int first);
};
