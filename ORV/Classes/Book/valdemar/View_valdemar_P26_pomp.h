#pragma once
// A bubble of valdemar p26 (the custom property completes its skeleton's name): it swells on; taps pass it
// by.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_valdemar_P26_pomp : public ORVStoryView<View_valdemar_P26_pomp> {
public:
    void onEnter() override;
};

using View_valdemar_P26_pompReader = stage::ClassReader<View_valdemar_P26_pomp>;
