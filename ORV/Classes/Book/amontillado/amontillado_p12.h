#pragma once
// The vault of amontillado p12, in parallax layers that follow the finger: a shadow trembling on
// the lit wall, two chains swinging slowly, dust in the air and a drop heard every 11 s.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

#include <vector>

namespace FMOD {
class Sound;
}

class amontillado_p12 : public ORVStoryPage<amontillado_p12> {
public:
    // The page's own iPad scene file, read on every device for its drip clip.
    static constexpr const char* TIMELINE = "ORV/escenas/ipad/amontillado/amontillado_p12_ipad.csb";
    static constexpr float SHADOW_INTERVAL = 0.13f;
    static constexpr float CHAIN_SWING_SECONDS = 9;
    static constexpr float DROP_INTERVAL = 11;

    static void registerReaders();

    void onEnter() override;
    void onExit() override;

    // One random tremble of the shadow.
    void moveShadows(float dt);

    stage::RefPtr<stage::Timeline> timeline;
    stage::Node* shadow = nullptr;
    std::vector<FMOD::Sound*> dropSounds;

private:
    // Either drop sound, at random.
    void playDrop();
};

using amontillado_p12Reader = stage::ClassReader<amontillado_p12>;
