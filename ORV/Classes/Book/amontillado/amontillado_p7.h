#pragma once
// The alley of amontillado p7, in parallax layers that follow the finger: a cat that answers a
// tap, a crowd that walks off into the fog at the reader's first touch while the music fades and
// changes, a flickering halo and two fog banks already spread in the first frame.

#include "Pages/ORVStoryPage.h"
#include "stage/loader/Timeline.h"

namespace FMOD {
class Sound;
}

class amontillado_p7 : public ORVStoryPage<amontillado_p7> {
public:
    static constexpr const char* CAT_TAIL_TIMELINE =
        "ORV/assets/ipad/amontillado/p7/prefabs/View_amontillado_P7_catTail.csb";
    static constexpr const char* CAT_TIMELINE =
        "ORV/assets/ipad/amontillado/p7/prefabs/View_amontillado_P7_cat.csb";
    static constexpr const char* PEOPLE_TIMELINE =
        "ORV/assets/ipad/amontillado/p7/prefabs/View_amontillado_P7_people.csb";
    static constexpr float HALO_INTERVAL = 0.2f;
    static constexpr float WALK_SECONDS = 4;
    static constexpr float MUSIC_FADE_SECONDS = 6;
    // The fog's pre-warm: 800 steps of 0.1 s.
    static constexpr int FOG_STEPS = 800;
    static constexpr float FOG_STEP = 0.1f;

    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // One random flicker step of the halo.
    void setupHalo(float dt);

    stage::RefPtr<stage::Timeline> catTailTimeline;
    stage::RefPtr<stage::Timeline> peopleTimeline;
    stage::RefPtr<stage::Timeline> catTimeline;
    bool catReady = true;
    bool peopleReady = true;
    stage::Node* people = nullptr;
    stage::Node* halo = nullptr;
    stage::Node* catRect = nullptr;
    stage::Node* foreground = nullptr;
    FMOD::Sound* catFx = nullptr;
    FMOD::Sound* peopleFx = nullptr;
};

using amontillado_p7Reader = stage::ClassReader<amontillado_p7>;
