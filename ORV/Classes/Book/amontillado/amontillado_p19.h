#pragma once
// The card table of amontillado p19 in finger parallax: a tap on the card plays one of its two
// clips in turn, with the card sound; the chains sound 23 s after entering and, with an empty
// root property, a sigh 5 s later.

#include "Pages/ORVStoryPage.h"

#include <string>

namespace FMOD {
class Sound;
}
namespace stage {
class Timeline;
}

class amontillado_p19 : public ORVStoryPage<amontillado_p19> {
public:
    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    bool canAnimate = true;
    // The card prefab's timeline, cloned for every clip.
    stage::Timeline* timeline = nullptr;
    stage::Node* card = nullptr;
    // Which clip comes next: "animation" while false, "animation2" while true.
    bool alternate = false;
    FMOD::Sound* fx = nullptr;
    // The root's custom property as the page entered.
    std::string property;
};

using amontillado_p19Reader = stage::ClassReader<amontillado_p19>;
