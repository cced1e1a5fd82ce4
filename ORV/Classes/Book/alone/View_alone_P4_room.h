#pragma once
// The stormy room of alone p4: its page calls animate() for a storm of lightning, a fright, the
// torch and a vibration for half a second and one of four thunders; no new storm until the room
// is back at rest.

#include "Pages/ORVStoryView.h"

class View_alone_P4_room : public ORVStoryView<View_alone_P4_room> {
public:
    // It reacts only through its page.
    static constexpr bool TOUCH_LISTENER = false;

    void onEnter() override;
    void animate();

    std::vector<FMOD::Sound*> fxList;
};

using View_alone_P4_roomReader = stage::ClassReader<View_alone_P4_room>;
