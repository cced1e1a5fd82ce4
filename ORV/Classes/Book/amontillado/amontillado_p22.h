#pragma once
// A text page of amontillado; as the phone's page 26 (root property "iPhoneP26") it sighs 20 s
// after entering.

#include "Pages/ORVStoryPage.h"

class amontillado_p22 : public ORVStoryPage<amontillado_p22> {
public:
    void onEnter() override;
};

using amontillado_p22Reader = stage::ClassReader<amontillado_p22>;
