#pragma once
// The opening drawing of the sketchbook, lit and flickering, without any text.

#include "Pages/ORVStoryPage.h"

class ORVMultiLightEffect;

class sketchbook_p1 : public ORVStoryPage<sketchbook_p1> {
public:
    void onEnter() override;

    // Held by the background it lights.
    ORVMultiLightEffect* light = nullptr;
};

using sketchbook_p1Reader = stage::ClassReader<sketchbook_p1>;
