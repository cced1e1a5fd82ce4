#pragma once
// Fortunato coughing by a flickering torch on amontillado p9: one flickering light over the scene
// and the torch's crackle looping.

#include "Pages/ORVStoryPage.h"

class amontillado_p9 : public ORVStoryPage<amontillado_p9> {
public:
    static void registerReaders();

    void onEnter() override;
};

using amontillado_p9Reader = stage::ClassReader<amontillado_p9>;
