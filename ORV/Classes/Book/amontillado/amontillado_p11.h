#pragma once
// The motto of amontillado p11: a pack of two dialogs (one black, one pulsing gold) and a third
// dialog, its translation; a tap on the third dialog's area cross-fades between the two. The
// snake beside them answers taps on its own.

#include "Pages/ORVStoryPage.h"

class amontillado_p11 : public ORVStoryPage<amontillado_p11> {
public:
    static constexpr float CROSS_FADE_SECONDS = 2;
    static constexpr float PULSE_SECONDS = 1;

    static void registerReaders();

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    stage::Node* blackLatin = nullptr;
    stage::Node* goldLatin = nullptr;
    stage::Node* dialogPack = nullptr;
    stage::Node* dialogPlaceHolder = nullptr;
    bool canAnimate = true;
    bool placeHolderShown = false;
};

using amontillado_p11Reader = stage::ClassReader<amontillado_p11>;
