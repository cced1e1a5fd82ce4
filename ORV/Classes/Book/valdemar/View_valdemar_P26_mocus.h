#pragma once
// A drip of mucus of valdemar p26 (the custom property completes its skeleton's name): it oozes on; taps pass
// it by.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_valdemar_P26_mocus : public ORVStoryView<View_valdemar_P26_mocus> {
public:
    void onEnter() override;
};

using View_valdemar_P26_mocusReader = stage::ClassReader<View_valdemar_P26_mocus>;
