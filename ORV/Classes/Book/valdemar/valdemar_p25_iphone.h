#pragma once
// The phone's apparition page of valdemar: the mouth and the eye answer taps from the start.

#include "Pages/ORVStoryPage.h"

class valdemar_p25_iphone : public ORVStoryPage<valdemar_p25_iphone> {
public:
    static void registerReaders();

    void onEnter() override;
};

using valdemar_p25_iphoneReader = stage::ClassReader<valdemar_p25_iphone>;
