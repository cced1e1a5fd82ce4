#pragma once
// One rocket of amontillado p4's fireworks: once the page's transition has ended it waits, flies
// its trail along a bow to its own origin and bursts there with a bang. Taps do nothing.

#include "Pages/ORVStoryView.h"
#include "stage/loader/ClassReader.h"

namespace stage {
class ParticleSystem;
}

class View_amontillado_P4_fireworks : public ORVStoryView<View_amontillado_P4_fireworks> {
public:
    // How far the trail bows out towards the side it starts on.
    static constexpr float BOW = 70;
    static constexpr float PAUSE_BEFORE_BURST = 0.2f;
    static constexpr float BOOM_GROWTH_SECONDS = 2;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    // Reads the delays of the view and its trail, and stops the three particle systems.
    void getReferences();
    // The rocket's one sequence, run on the trail.
    void playFireworks();

    // Whole seconds from a custom property: blanks, a sign and the leading digits ("3s" is 3);
    // nothing readable, or a negative value, is 0, and values past the int range saturate.
    static int wholeSeconds(const std::string& text);

    int startDelay = 0;
    int flightTime = 0;
    stage::ParticleSystem* fog = nullptr;
    stage::ParticleSystem* boom = nullptr;
    stage::ParticleSystem* trail = nullptr;
    FMOD::Sound* fx = nullptr;

private:
    void explode();
};

using View_amontillado_P4_fireworksReader = stage::ClassReader<View_amontillado_P4_fireworks>;
