#pragma once
// The ending of amontillado: the vault zooms out under a red tint and a flickering halo, the
// torch dies, the light sinks while the rats' glows go out, and the lit final background comes.
// From 28 s the page refuses turns; at 41 s it turns forward by itself with a fade.

#include "Pages/ORVStoryPage.h"

#include <vector>

namespace stage {
class Timeline;
}
class ORVEffectSprite;
class ORVMultiLightEffect;
class View_amontillado_P24_rat;

class amontillado_p24 : public ORVStoryPage<amontillado_p24> {
public:
    static void registerReaders();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // Refused once the final background has come; the page's own turn passes by the base.
    void turnForwardPage() override;
    void turnBackPage() override;

    void setupLights();
    void setupBGRIPLight();
    void setupHalo(float dt);
    void runActions();

    stage::Node* backgroundRIP = nullptr;
    stage::Node* background = nullptr;
    stage::Node* lightPH = nullptr;
    stage::Node* halo = nullptr;
    stage::Node* arc = nullptr;
    stage::Node* esqueletons = nullptr;
    stage::Node* blackSolid = nullptr;
    std::vector<View_amontillado_P24_rat*> rats;
    bool turnAllowed = true;
    bool fading = false;
    float lightDepth = 400;
    float ambientLevel = 150;
    // Held by the sprites it lights; null when none could be lit.
    ORVMultiLightEffect* light = nullptr;
    // The lighting objects that could be made.
    std::vector<ORVEffectSprite*> litSprites;
    stage::Timeline* timeline = nullptr;

private:
    void dim();
    void slowClip();
    void leave();

    // The parallax node that holds the layers.
    stage::Node* layers = nullptr;
};

using amontillado_p24Reader = stage::ClassReader<amontillado_p24>;
