#pragma once
// The page at the end of a volume: its text (or a shared text, or none) and, in the lower half of
// the screen, the store link of the app its scene names.

#include "Pages/ORVTextPage.h"
#include "stage/loader/ClassReader.h"

#include <string>

class ORVEndOfVolume : public ORVTextPage {
public:
    static ORVEndOfVolume* create() { return stage::createRef<ORVEndOfVolume>(); }
    bool init() override;
    void onEnter() override;
    // A touch in the lower half opens the link; every touch is claimed.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    std::string link;
};

using ORVEndOfVolumeReader = stage::ClassReader<ORVEndOfVolume>;
