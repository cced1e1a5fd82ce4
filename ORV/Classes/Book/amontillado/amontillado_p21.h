#pragma once
// The last brick of amontillado p21: the lit background, its trembling shadow, and the view of
// Montresor and Fortunato, who reacts to a tap of its own.

#include "Pages/ORVStoryPage.h"

class amontillado_p21 : public ORVStoryPage<amontillado_p21> {
public:
    static void registerReaders();

    void onEnter() override;
    void setupShadow(float dt);

    stage::Node* shadow = nullptr;
};

using amontillado_p21Reader = stage::ClassReader<amontillado_p21>;
