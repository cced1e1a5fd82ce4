#pragma once
// The book's cover: a lit, flickering background whose cameo plays its clip and groans when
// tapped, and the swipe hint that turns the page by itself after its sweeps.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

namespace FMOD {
class Sound;
}
class ORVMultiLightEffect;

class cover_p1 : public ORVStoryPage<cover_p1> {
public:
    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The cover's own iPad scene file, on every device: its clip plays on the page's nodes.
    stage::RefPtr<stage::Timeline> timeline;
    stage::Node* background = nullptr;
    stage::Node* cameo = nullptr;
    bool canAnimate = true;
    FMOD::Sound* fx = nullptr;
    // The flickering lamp over the background; held by the background.
    ORVMultiLightEffect* light = nullptr;
};

using cover_p1Reader = stage::ClassReader<cover_p1>;
