#pragma once
// Finger painting: a transparent canvas of the visible size on which every finger that lands in
// the allowed area (the child "rect", when there is one) stamps a few brush dabs and lays a trail
// of dabs as it moves, each with its own random opacity, rotation and scale. In erase mode the
// dabs rub paint out. Each finger may carry a particle effect, and a looping sound may swell while
// strokes are drawn.

#include "stage/base/Color.h"
#include "stage/base/Ref.h"
#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace FMOD {
class Channel;
}
class ORVMenuScene;
namespace stage {
class Event;
class ParticleSystem;
class RenderTexture;
class Sprite;
class Touch;
} // namespace stage

class ORVDraw : public stage::Node {
public:
    static ORVDraw* create();

    // The canvas is made, and the menu's closing set to take away the particles left behind.
    void onEnter() override;
    // The menu's listener goes back, if it is still this component's.
    void onExit() override;
    // The painting sound's fade.
    void update(float dt) override;
    // One all-at-once touch listener.
    bool init() override;

    virtual void onTouchesBegan(const std::vector<stage::Touch*>& touches, stage::Event* event);
    virtual void onTouchesMoved(const std::vector<stage::Touch*>& touches, stage::Event* event);
    virtual void onTouchesEnded(const std::vector<stage::Touch*>& touches, stage::Event* event);
    virtual void onTouchesCancelled(const std::vector<stage::Touch*>& touches, stage::Event* event);

    float getBrushOpacity() const;
    float getBrushRotation() const;
    float getBrushScaleDraw() const;
    float getBrushScaleErase() const;
    // A new dab with fresh random values; null when the brush picture is missing.
    stage::Sprite* getSpriteWithProperties() const;
    // Whether the touch may paint: drawing allowed and, when there is a "rect", inside it.
    bool chechTouch(const stage::Touch* touch) const;
    void createParticle(stage::Touch* touch);
    void removeParticle(const std::vector<stage::Touch*>& touches);
    // Stops the system and removes it 2 s later.
    void removeParticleLogic(stage::ParticleSystem* particleSystem);
    // Removes the systems of the fingers still down.
    void removeAllParticles();
    void setPaintFX(const std::string& name);

    std::string brushFile = "Images/paint.png";
    uint8_t brushOpacityMin = 1;
    bool brushOpacityRandom = true;
    float brushOpacityMax = 15;
    float brushRotationMin = 0;
    bool brushRotationRandom = true;
    float brushRotationMax = 360;
    float brushScaleDrawMin = 0.2f;
    bool brushScaleDrawRandom = true;
    float brushScaleDrawMax = 0.8f;
    float brushScaleEraseMin = 1.5f;
    bool brushScaleEraseRandom = false;
    float brushScaleEraseMax = 3;
    float particleScale = 1;
    float idleTime = 0;
    stage::Color3B brushColor = stage::Color3B::RED;
    int dabsPerTouch = 3;
    stage::RenderTexture* canvas = nullptr;
    // The dabs of the last move, held until the next one.
    std::vector<stage::RefPtr<stage::Sprite>> strokeDabs;
    bool useBrushColor = true;
    bool drawMode = true;
    bool canDraw = true;
    bool particlesActive = false;
    FMOD::Channel* paintChannel = nullptr;
    std::map<stage::Touch*, stage::ParticleSystem*> touchParticles;
    std::string particleFile;
    float paintVolume = 0;
    int movingFrames = 0;
    bool moving = false;

private:
    void drawDab(stage::Sprite* dab, const stage::Vec2& at);

    // The menu that holds this component's hide-ended listener.
    stage::WeakPtr<ORVMenuScene> _menu;
};

using ORVDrawReader = stage::ClassReader<ORVDraw>;
