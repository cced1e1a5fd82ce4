#pragma once
// The rats' cellar of amontillado p16: a light on the page text follows the finger and rises
// while it is down. In the full layout (empty root property) a tap on the rat's area runs the
// rat once its previous run has ended, and the arc is lit by a flickering lamp.

#include "Pages/ORVStoryPage.h"

namespace FMOD {
class Sound;
}
namespace stage {
class Timeline;
}
class ORVMultiLightEffect;

class amontillado_p16 : public ORVStoryPage<amontillado_p16> {
public:
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;

    void setBGLight();
    void setTextLight();

    bool canAnimate = true;
    // Null in the reduced layout.
    stage::Node* ratRect = nullptr;
    stage::Timeline* ratTimeline = nullptr;
    stage::Node* lightPlaceHolder = nullptr;
    // Held by the text sprite; null without one.
    ORVMultiLightEffect* textLight = nullptr;
    bool canFollow = true;
    bool touching = false;
    FMOD::Sound* fx = nullptr;
};

using amontillado_p16Reader = stage::ClassReader<amontillado_p16>;
