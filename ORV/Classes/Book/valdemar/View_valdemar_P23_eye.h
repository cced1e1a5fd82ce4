#pragma once
// The eye of valdemar p23: it looks on until its page asks it to weep, which it does once.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_valdemar_P23_eye : public ORVStoryView<View_valdemar_P23_eye> {
public:
    // It reacts only through its page.
    static constexpr bool TOUCH_LISTENER = false;

    void onEnter() override;
    // The tear and its sound, the first time only.
    void animate();

    FMOD::Sound* fx = nullptr;
};

using View_valdemar_P23_eyeReader = stage::ClassReader<View_valdemar_P23_eye>;
