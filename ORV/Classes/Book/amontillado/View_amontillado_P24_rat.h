#pragma once
// A rat of amontillado p24 with its own glow: a tap plays its reaction and sound, again once the
// idle has taken over; the page puts its glow out with startTransition. The node's custom
// property completes the names of its skeleton and sound.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

class View_amontillado_P24_rat : public ORVStoryView<View_amontillado_P24_rat> {
public:
    void onEnter() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // The glow goes out: "transicion" at half speed on track 1, then "oscuro" looping. Leaves the
    // reaction on track 0 alone.
    void startTransition();

    FMOD::Sound* fx = nullptr;

private:
    // Set when the skeleton file is missing, so a second entry does not ask again.
    bool noSkeleton = false;
};

using View_amontillado_P24_ratReader = stage::ClassReader<View_amontillado_P24_rat>;
