#pragma once
// The carnival street of amontillado p4: once the page has come in, fireworks go up, the street
// pans and the three figures rise into view while the text fades in; the first tap after that
// makes them step aside with a greeting.

#include "Pages/ORVStoryPage.h"

namespace FMOD {
class Sound;
}

class amontillado_p4 : public ORVStoryPage<amontillado_p4> {
public:
    static constexpr float PAN_DELAY = 3.5f;
    static constexpr float PAN_SECONDS = 5;
    static constexpr float RISE = 370;
    static constexpr float TEXT_FADE_SECONDS = 2;
    static constexpr float STEP_ASIDE_SECONDS = 2;

    static void registerReaders();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The pan of the background and the rise of the figures, the text fading in after them.
    void moveBg();

    stage::Node* characters = nullptr;
    bool tapEnabled = false;
    FMOD::Sound* greetingFx = nullptr;
};

using amontillado_p4Reader = stage::ClassReader<amontillado_p4>;
