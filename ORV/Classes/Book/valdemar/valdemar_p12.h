#pragma once
// The spirals of valdemar p12: three layers turn and pulse in a finger parallax; the first touch
// plays the page's clip and a sigh, once a visit.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

namespace FMOD {
class Sound;
}

class valdemar_p12 : public ORVStoryPage<valdemar_p12> {
public:
    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The turning and pulsing of the three layers.
    void animate();

    // The page's own iPad scene file, on every device; held from entry to exit.
    stage::RefPtr<stage::Timeline> timeline;
    bool canAnimate = true;
    stage::Node* parallaxNode = nullptr;
    FMOD::Sound* sighFx = nullptr;
};

using valdemar_p12Reader = stage::ClassReader<valdemar_p12>;
