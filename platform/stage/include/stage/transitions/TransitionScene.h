#pragma once
// Scene transitions: a scene that hands over from the running scene to a new one. The incoming
// scene enters when the transition starts and the outgoing one gets onExitTransitionDidStart; at
// the end the outgoing scene exits and is cleaned up (its pending actions die with it) and the
// incoming one gets onEnterTransitionDidFinish. Touches are not dispatched meanwhile.

#include "stage/base/Color.h"
#include "stage/nodes/Scene.h"

namespace stage {

class DrawNode;
class NodeGrid;
class RenderTexture;

class TransitionScene : public Scene {
public:
    // Null for a null scene or a negative duration.
    static TransitionScene* create(float duration, Scene* scene);
    bool initWithDuration(float duration, Scene* scene);
    ~TransitionScene() override;

    bool isTransition() const override { return true; }
    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    // 0 at the start, 1 at the end.
    float getProgress() const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Ends the transition: the director switches to the incoming scene at the next frame.
    void finish();

protected:
    TransitionScene() = default;
    // Called every frame with the progress; subclasses move, fade or curl their scenes.
    virtual void progressed(float t) { (void)t; }
    // Draws the two scenes; by default the outgoing one, then the incoming one on top.
    virtual void drawScenes(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void resetScene(Scene* scene);

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0;
    float _elapsed = 0;
    bool _finished = false;
    bool _inSceneOnTop = true;
};

// The incoming scene shows through as the outgoing one fades out.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);
    ~TransitionCrossFade() override;

protected:
    TransitionCrossFade() = default;
    void drawScenes(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    RenderTexture* _outTexture = nullptr;
};

// Out to a colour in the first half, in from it in the second.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    ~TransitionFade() override;

protected:
    TransitionFade() = default;
    void progressed(float t) override;
    void drawScenes(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    Color3B _color;
    DrawNode* _curtain = nullptr;
};

// The incoming scene slides in from the right while the outgoing one slides out to the left,
// both eased out (TransitionSlideInL: the mirror image).
class TransitionSlideInR : public TransitionScene {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);

protected:
    TransitionSlideInR() = default;
    void progressed(float t) override;
    float _direction = 1.0f;
};

class TransitionSlideInL : public TransitionSlideInR {
public:
    static TransitionSlideInL* create(float duration, Scene* scene);

protected:
    TransitionSlideInL() { _direction = -1.0f; }
};

// A page curl: forward, the outgoing page curls away over the incoming one; backward, the
// incoming page curls back down over the outgoing one. Drawn with depth.
class TransitionPageTurn : public TransitionScene {
public:
    static TransitionPageTurn* create(float duration, Scene* scene, bool backwards);
    ~TransitionPageTurn() override;
    // Whether the page turns back (towards the reader's left).
    bool isBackwards() const { return _backwards; }
    void onEnter() override;
    void onExit() override;

protected:
    TransitionPageTurn() = default;
    void drawScenes(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    bool _backwards = false;
    NodeGrid* _inProxy = nullptr;
    NodeGrid* _outProxy = nullptr;
};

} // namespace stage
