#pragma once
// Valdemar p6: a tap on the letter opens it (its dialog inside), the next closes it, each with
// its sound; taps while it moves do nothing.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

namespace FMOD {
class Sound;
}

class valdemar_p6 : public ORVStoryPage<valdemar_p6> {
public:
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The page's own tablet scene file, read again for its two clips.
    stage::RefPtr<stage::Timeline> timeline;
    bool canAnimate = true;
    bool isClosed = true;
    FMOD::Sound* fxOpen = nullptr;
    FMOD::Sound* fxClose = nullptr;
};

using valdemar_p6Reader = stage::ClassReader<valdemar_p6>;
