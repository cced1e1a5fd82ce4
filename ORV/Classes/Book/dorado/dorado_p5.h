#pragma once
// The landscape of dorado in finger parallax, with drifting clouds, a skull, a caped knight and
// a raven; the forward turn fades through black.

#include "Pages/ORVStoryPage.h"

class dorado_p5 : public ORVStoryPage<dorado_p5> {
public:
    static void registerReaders();

    void onEnter() override;
    void turnForwardPage() override;
};

using dorado_p5Reader = stage::ClassReader<dorado_p5>;
