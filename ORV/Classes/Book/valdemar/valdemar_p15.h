#pragma once
// The apparition of valdemar p15: a dialog under a flickering light; the first touch fades the
// dialog in, then on a tablet the mouth and eye fade in and answer taps, on a phone the text.

#include "Pages/ORVStoryPage.h"

#include <vector>

namespace FMOD {
class Sound;
}
class View_valdemar_P15_images;

class valdemar_p15 : public ORVStoryPage<valdemar_p15> {
public:
    static void registerReaders();

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The tablet's step 4.5 s after the tap: the fades and the arming of the images.
    void apparition();

    stage::Node* dialogPlaceHolder = nullptr;
    // The mouth, then the eye; not retained.
    std::vector<View_valdemar_P15_images*> images;
    bool canAnimate = true;
    FMOD::Sound* apparitionFx = nullptr;
};

using valdemar_p15Reader = stage::ClassReader<valdemar_p15>;
