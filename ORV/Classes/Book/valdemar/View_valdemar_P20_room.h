#pragma once
// The storm of valdemar p20: a tap on it strikes lightning, lights the torch for half a second,
// vibrates for as long and plays one of four thunders; the next strike waits until the rest loop
// has taken over again. A second loop on its own track runs throughout.

#include "Pages/ORVStoryView.h"

#include <vector>

class View_valdemar_P20_room : public ORVStoryView<View_valdemar_P20_room> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The four thunders, in order (a sound that failed to load is null and never plays).
    std::vector<FMOD::Sound*> fxList;
};

using View_valdemar_P20_roomReader = stage::ClassReader<View_valdemar_P20_room>;
