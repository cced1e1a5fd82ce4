#pragma once
// A scratch-off layer: the picture of child 0 lies under the cover of child 1, and the finger
// rubs the cover away with a brush (child 2, or a new "Images/paint.png"), with a scratching
// sound and, inside an optional child "particleRect", bursts of scratch particles. The custom
// property is the brush scale ("0", empty or not a number: 1).

#include "stage/base/Ref.h"
#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

#include <string>

namespace FMOD {
class Channel;
}
namespace stage {
class Event;
class ParticleSystem;
class RenderTexture;
class Sprite;
class Touch;
} // namespace stage
class ORVManager;

class ORVScratch : public stage::Node {
public:
    static constexpr const char* SOUND = "fx_tarvel_p23_rascar";
    static constexpr const char* PARTICLES = "Particles/particula_scratch.plist";
    static constexpr const char* DEFAULT_BRUSH = "Images/paint.png";
    static constexpr int SOUND_PULSE_TAG = 99;
    static constexpr float PULSE_AFTER_BEGIN = 0.2f;
    static constexpr float PULSE_AFTER_MOVE = 0.1f;
    static constexpr int MOVES_PER_BURST = 5;

    static ORVScratch* create();
    // The plain set-up and one non-swallowing touch listener.
    bool init() override;
    // The base enter; the layer is put together at the first enter only.
    void onEnter() override;
    // While a finger is down the brush is stamped into the canvas once per frame.
    void update(float dt) override;

    virtual bool onTouchBegan(stage::Touch* touch, stage::Event* event);
    virtual void onTouchMoved(stage::Touch* touch, stage::Event* event);
    virtual void onTouchEnded(stage::Touch* touch, stage::Event* event);

    // Starts the named effect looping, silent, as the layer's sound.
    void setFX(const std::string& name);
    void muteFX();
    // The whole cover back.
    void resetScratch();

    // The brush scale the custom property gives.
    static float brushScaleOf(const std::string& customProperty);

    stage::Node* cover = nullptr;
    stage::Sprite* brush = nullptr;
    stage::RenderTexture* canvas = nullptr;
    bool touching = false;
    bool hasParticleArea = false;
    int moveCount = 0;
    stage::Node* particleArea = nullptr;
    FMOD::Channel* soundChannel = nullptr;
    ORVManager* manager = nullptr;

private:
    void setUp();
    // A burst at p (layer space) on the page root, removed once it is done.
    void throwParticles(const stage::Vec2& p, float scale);
    // The sound at full volume for `seconds`, then silent again.
    void soundPulse(float seconds);
    void drawCover();

    bool _setUp = false;
    // Out of the tree after set-up; held for as long as the layer lives.
    stage::RefPtr<stage::Node> _heldCover;
};

using ORVScratchReader = stage::ClassReader<ORVScratch>;
