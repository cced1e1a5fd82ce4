#pragma once
// The skeleton of the final scare (valdemar p26): a tap on its eye or its jaw box plays that
// part's reaction, each on a track of its own, with its sound; once both parts have been hit,
// or 4.5 s after its page called animate(), it reacts no more. A reaction's entry freezes as it
// ends.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_valdemar_P26_skeleton : public ORVStoryView<View_valdemar_P26_skeleton> {
public:
    // The seconds after animate() during which the parts still react.
    static constexpr float REACTIVE_SECONDS = 4.5f;

    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    // "reposo" once on track 0 with the skeleton's and the creaking sounds; the parts stop
    // reacting REACTIVE_SECONDS later.
    void animate();

    bool eyeActive = true;
    bool jawActive = true;
    // The track of the next tap reaction: one track per hit, never track 0 (animate's).
    int nextTrack = 1;
    FMOD::Sound* fxSkeleton = nullptr;
    FMOD::Sound* fxJaw = nullptr;
    FMOD::Sound* fxEye = nullptr;
    FMOD::Sound* fxCreak = nullptr;
};

using View_valdemar_P26_skeletonReader = stage::ClassReader<View_valdemar_P26_skeleton>;
