#pragma once
// An apparition of valdemar p15 (the mouth or the eye, named by the node's custom property): inert
// until its page arms it, then a tap plays its slowed "tap" with a babble. The mouth ("boca") may
// be tapped again each time its "tap" ends; any other image answers once.

#include "Pages/ORVStoryView.h"

#include <string>

class View_valdemar_P15_images : public ORVStoryView<View_valdemar_P15_images> {
public:
    View_valdemar_P15_images() { canAnimate = false; }

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // Arms the image; nothing else changes.
    void setCanAnimate() { canAnimate = true; }

    std::string customProperty;
    FMOD::Sound* fx = nullptr;
};

using View_valdemar_P15_imagesReader = stage::ClassReader<View_valdemar_P15_images>;
