#pragma once
// Valdemar p8: its text over the breathing lungs, which loop by themselves.

#include "Book/valdemar/View_valdemar_P8_lung.h"
#include "Pages/ORVStoryPage.h"

class valdemar_p8 : public ORVStoryPage<valdemar_p8> {
public:
    static void registerReaders() { ORVReaders::add<View_valdemar_P8_lung>(); }
};

using valdemar_p8Reader = stage::ClassReader<valdemar_p8>;
