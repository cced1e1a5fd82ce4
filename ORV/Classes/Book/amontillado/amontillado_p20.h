#pragma once
// Fortunato walled in the dark on amontillado p20: he stands grey behind a flickering black
// layer until the first touch anywhere, which brings the lit wall into place, lifts the page's
// black, brings him forward and lets the parallax follow the finger; then the dialog comes.

#include "Pages/ORVStoryPage.h"

namespace FMOD {
class Sound;
}
class ORVParallax2;
class View_amontillado_P20_fortunato;

class amontillado_p20 : public ORVStoryPage<amontillado_p20> {
public:
    static void registerReaders();

    void onEnter() override;
    void onExitTransitionDidStart() override;
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;

    void setLights();
    void blackCrackling(float dt);
    // The reveal, once a visit.
    void animate();

    stage::Node* wall = nullptr;
    stage::Node* blackSolid = nullptr;
    stage::Node* shadow = nullptr;
    View_amontillado_P20_fortunato* fortunato = nullptr;
    stage::Node* dialogPlaceHolder = nullptr;
    stage::Node* fortunatoBlack = nullptr;
    ORVParallax2* parallax = nullptr;
    bool canAnimate = true;
    FMOD::Sound* fx = nullptr;
};

using amontillado_p20Reader = stage::ClassReader<amontillado_p20>;
