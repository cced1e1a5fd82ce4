#pragma once
// The face scare of valdemar p24: the face, text and dialog layers follow the finger and shake
// without pause, a black veil flickers, the tongue's sound loops. The first tap plays the page's
// clip (the face turns), the dialog's clip a second later, the fright and a vibration, and fades
// the shaking text in.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

namespace FMOD {
class Sound;
}

class valdemar_p24 : public ORVStoryPage<valdemar_p24> {
public:
    static void registerReaders();

    bool init() override;
    void onEnter() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // A new random opacity for the veil.
    void blackCrackling(float dt);

    bool canAnimate = true;
    stage::Node* dialogPlaceHolder = nullptr;
    stage::Node* textPlaceHolder = nullptr;
    stage::Node* blackSolid = nullptr;
    stage::Node* face0 = nullptr;
    // The dialog prefab's clip, made in init: held until the page leaves, or until it is
    // destroyed when it never entered.
    stage::RefPtr<stage::Timeline> dialogTimeline;
    // The page's own iPad scene file, on every device.
    stage::RefPtr<stage::Timeline> timeline;
    FMOD::Sound* fxScare = nullptr;
};

using valdemar_p24Reader = stage::ClassReader<valdemar_p24>;
