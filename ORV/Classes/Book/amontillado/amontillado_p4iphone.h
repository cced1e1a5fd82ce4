#pragma once
// The phone's page 4 of amontillado: a text page that fades into the next page and slides the
// previous one back in quickly.

#include "Pages/ORVStoryPage.h"

class amontillado_p4iphone : public ORVStoryPage<amontillado_p4iphone> {
public:
    static constexpr float BACK_SLIDE_SECONDS = 0.5f;

    void turnForwardPage() override;
    void turnBackPage() override;
};

using amontillado_p4iphoneReader = stage::ClassReader<amontillado_p4iphone>;
