#pragma once
// The opening page of valdemar: on the phone its text sits at the bottom of the screen, under
// the page's frame.

#include "Pages/ORVStoryPage.h"

class valdemar_p1 : public ORVStoryPage<valdemar_p1> {
public:
    void onEnter() override;
};

using valdemar_p1Reader = stage::ClassReader<valdemar_p1>;
