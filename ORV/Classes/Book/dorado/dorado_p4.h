#pragma once
// The shadow of dorado: the first touch slides the landscape up by its excess height while the
// fog shrinks and the shadows appear, then the whole page trembles with a vibration.

#include "Pages/ORVStoryPage.h"

namespace FMOD {
class Sound;
}

class dorado_p4 : public ORVStoryPage<dorado_p4> {
public:
    static void registerReaders();

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    bool canAnimate = true;
    stage::Node* fog = nullptr;
    FMOD::Sound* fx = nullptr;
};

using dorado_p4Reader = stage::ClassReader<dorado_p4>;
