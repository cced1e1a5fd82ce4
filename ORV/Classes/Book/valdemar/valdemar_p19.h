#pragma once
// Valdemar p19: the spiral of the background turns clockwise for ever, once every 2 s.

#include "Pages/ORVStoryPage.h"

class valdemar_p19 : public ORVStoryPage<valdemar_p19> {
public:
    void onEnter() override;
};

using valdemar_p19Reader = stage::ClassReader<valdemar_p19>;
