#pragma once
// The loop that swells while something moves and dies away when it rests, as pages 4 and 14 play
// it: called each frame, it rises by 1.5 a second while `moving` is set (which it clears every
// twelfth frame, for the next move to set again) and, after 0.02 s without moves, falls by 2.5 a
// second; the channel's volume follows.

#include "fmod/FmodStudio.h"

#include <algorithm>
#include <cstdint>

inline void valdemarSwell(float dt, bool& moving, int32_t& moveFrames, float& idleTime, float& volume,
                          FMOD::Channel* channel) {
    if (moving) {
        idleTime = 0;
        if (moveFrames > 10) {
            moveFrames = 0;
            moving = false;
        }
        moveFrames += 1;
        if (volume >= 1) return;
        volume = std::clamp(volume + 1.5f * dt, 0.0f, 1.0f);
    } else {
        idleTime += dt;
        if (idleTime < 0.02f || volume <= 0) return;
        volume = std::clamp(volume - 2.5f * dt, 0.0f, 1.0f);
    }
    if (channel) channel->setVolume(volume);
}
