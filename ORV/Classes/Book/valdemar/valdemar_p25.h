#pragma once
// The hands of valdemar p25: the viscera's clip loops, the layers follow the finger over a fog
// that looks settled from the first frame; the first tap plays the page's clip (the hands) with
// their sound.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

namespace FMOD {
class Sound;
}

class valdemar_p25 : public ORVStoryPage<valdemar_p25> {
public:
    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    bool canAnimate = true;
    // The page's own iPad scene file, on every device.
    stage::RefPtr<stage::Timeline> timeline;
    FMOD::Sound* fxHands = nullptr;
};

using valdemar_p25Reader = stage::ClassReader<valdemar_p25>;
