#pragma once
// Two spirals of valdemar p13 turning back for ever, a turn in 2 s.

#include "Pages/ORVStoryPage.h"

class valdemar_p13 : public ORVStoryPage<valdemar_p13> {
public:
    void onEnter() override;
};

using valdemar_p13Reader = stage::ClassReader<valdemar_p13>;
