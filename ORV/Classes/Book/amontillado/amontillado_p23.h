#pragma once
// The walling-up of amontillado p23: Montresor moves into place over the lit catacombs while
// the breathing loops; the first touch after he has arrived sets the last stone with the
// walling sounds, plays the scene's clip, fades to black and turns the page with a fade.

#include "Pages/ORVStoryPage.h"

namespace stage {
class Timeline;
}

class amontillado_p23 : public ORVStoryPage<amontillado_p23> {
public:
    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    void animate();

    // Set once Montresor has arrived; cleared by the touch that starts the walling-up.
    bool canAnimate = false;
    stage::Node* dialogPlaceHolder = nullptr;
    stage::Node* pageHolder = nullptr;
    stage::Node* blackSolid = nullptr;
    // The device's own scene timeline, played once by the walling-up.
    stage::Timeline* timeline = nullptr;

private:
    void playFinalClip();
    void fadeToBlack();
    void leave();
};

using amontillado_p23Reader = stage::ClassReader<amontillado_p23>;
