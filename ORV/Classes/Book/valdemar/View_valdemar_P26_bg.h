#pragma once
// The background of valdemar p26: the flesh and its glints over it, both looping; taps pass it
// by. Neither skeleton is kept: `spine` stays null.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_valdemar_P26_bg : public ORVStoryView<View_valdemar_P26_bg> {
public:
    void onEnter() override;
};

using View_valdemar_P26_bgReader = stage::ClassReader<View_valdemar_P26_bg>;
