#pragma once
// The opening page of amontillado: its text, which on a phone stands on the screen's bottom edge.

#include "Pages/ORVStoryPage.h"

class amontillado_p1 : public ORVStoryPage<amontillado_p1> {
public:
    void onEnter() override;
};

using amontillado_p1Reader = stage::ClassReader<amontillado_p1>;
