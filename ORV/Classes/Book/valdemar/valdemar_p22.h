#pragma once
// The clock of valdemar p22, running backwards: the minute hand a turn a second, the hour hand a
// turn in 12 s, both anticlockwise.

#include "Pages/ORVStoryPage.h"

class valdemar_p22 : public ORVStoryPage<valdemar_p22> {
public:
    void onEnter() override;
};

using valdemar_p22Reader = stage::ClassReader<valdemar_p22>;
