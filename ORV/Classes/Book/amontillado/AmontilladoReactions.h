#pragma once
// The skeleton steps the tap views of amontillado share: an idle that mixes into a reaction and
// back, and a reaction played once with the idle queued after it.

#include "skeleton/SkeletonAnimation.h"

#include <string>

struct AmontilladoReactions {
    static constexpr float MIX_SECONDS = 0.3f;

    // `idle` looping on track 0, mixing into `reaction` and back in MIX_SECONDS.
    static skeleton::TrackEntry* idle(skeleton::SkeletonAnimation* spine, const std::string& idle,
                                      const std::string& reaction) {
        skeleton::TrackEntry* entry = spine->setAnimation(0, idle, true);
        spine->setMix(idle, reaction, MIX_SECONDS);
        spine->setMix(reaction, idle, MIX_SECONDS);
        return entry;
    }
    // `reaction` once on track 0 and `idle` looping after it (queued with delay 0, so it takes
    // over MIX_SECONDS before the reaction's end); the reaction's entry.
    static skeleton::TrackEntry* react(skeleton::SkeletonAnimation* spine, const std::string& reaction,
                                       const std::string& idle) {
        skeleton::TrackEntry* entry = spine->setAnimation(0, reaction, false);
        spine->addAnimation(0, idle, true, 0);
        return entry;
    }
};
