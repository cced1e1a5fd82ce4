#pragma once
// The phone's valdemar p39: the spiral of the background turns anticlockwise for ever, once every
// 3 s.

#include "Pages/ORVStoryPage.h"

class valdemar_p39_iphone : public ORVStoryPage<valdemar_p39_iphone> {
public:
    void onEnter() override;
};

using valdemar_p39_iphoneReader = stage::ClassReader<valdemar_p39_iphone>;
