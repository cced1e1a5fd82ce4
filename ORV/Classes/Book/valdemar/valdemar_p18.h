#pragma once
// The zombie of valdemar p18: no text; the first forward turn before the zombie has transformed
// transforms it instead of turning the page.

#include "Pages/ORVStoryPage.h"

class View_valdemar_P18_zombie;

class valdemar_p18 : public ORVStoryPage<valdemar_p18> {
public:
    static void registerReaders();

    void onEnter() override;
    void turnForwardPage() override;

    View_valdemar_P18_zombie* zombie = nullptr;
    bool transformed = false;
};

using valdemar_p18Reader = stage::ClassReader<valdemar_p18>;
