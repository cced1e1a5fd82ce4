#pragma once
// Valdemar p7: a room in finger parallax under a dim flickering light, where a tap on the old
// man makes him cough; his doctors loop beside him.

#include "Book/valdemar/View_valdemar_P7_docs.h"
#include "Pages/ORVStoryPage.h"
#include "Utils/ORVParallax2.h"
#include "stage/loader/Timeline.h"

namespace FMOD {
class Sound;
}
class ORVMultiLightEffect;

class valdemar_p7 : public ORVStoryPage<valdemar_p7> {
public:
    static void registerReaders() { ORVReaders::add<ORVParallax2, View_valdemar_P7_docs>(); }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    void setLight();

    // The old man's prefab, cloned for each cough.
    stage::RefPtr<stage::Timeline> timeline;
    stage::Node* oldMan = nullptr;
    // The lit room, in the parallax node.
    stage::Node* room = nullptr;
    bool canAnimate = true;
    FMOD::Sound* fxCough = nullptr;
    // Held by the room it lights; null without one.
    ORVMultiLightEffect* light = nullptr;
};

using valdemar_p7Reader = stage::ClassReader<valdemar_p7>;
