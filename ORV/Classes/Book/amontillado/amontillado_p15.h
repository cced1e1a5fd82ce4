#pragma once
// The walk through the vault of amontillado p15: walkers cross the torch-lit scene, a
// flickering light travels with Fortunato, and the torches' clip starts at a random frame.

#include "Pages/ORVStoryPage.h"

class ORVMultiLightEffect;
class View_amontillado_P15_characters;

class amontillado_p15 : public ORVStoryPage<amontillado_p15> {
public:
    static void registerReaders();

    void onEnter() override;
    void update(float dt) override;

    View_amontillado_P15_characters* fortunatoSpine = nullptr;
    // Held by the sprite it lights; null without one.
    ORVMultiLightEffect* light = nullptr;
};

using amontillado_p15Reader = stage::ClassReader<amontillado_p15>;
