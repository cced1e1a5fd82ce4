#pragma once
// The doctor of valdemar p26 (the custom property completes his skeleton's name): he moves on; taps pass him
// by.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_valdemar_P26_doctor : public ORVStoryView<View_valdemar_P26_doctor> {
public:
    void onEnter() override;
};

using View_valdemar_P26_doctorReader = stage::ClassReader<View_valdemar_P26_doctor>;
