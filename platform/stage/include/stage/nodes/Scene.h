#pragma once
// The root of a running tree. A scene may carry a physics world (added by the physics layer).

#include "stage/nodes/Node.h"

#include <functional>
#include <vector>

namespace stage {

class PhysicsWorld;

class Scene : public Node {
public:
    Scene() = default;
    ~Scene() override;
    static Scene* create();
    bool init() override;

    // A scene whose nodes' bodies are simulated in its own world, stepped every frame while the
    // scene runs. The physics members are defined with the physics layer.
    static Scene* createWithPhysics();
    virtual bool initWithPhysics();
    // Null for a plain scene.
    PhysicsWorld* getPhysicsWorld() const { return _physicsWorld; }
    // Draws the world's debug drawing, when it is on, over the scene.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // For what lies above the whole scene, as a platform view over the GL surface would (the video
    // player's picture): while the scene is being visited, `draw` is kept and runs at the end of
    // the visit, after everything else. False when the scene is not being visited; the caller then
    // draws in place.
    bool drawOverScene(std::function<void(Renderer*)> draw);

    // Transitions are scenes that hand over between two others; the director and the event
    // dispatcher treat them specially (no cleanup of the outgoing scene, no touch dispatch).
    virtual bool isTransition() const { return false; }

protected:
    PhysicsWorld* _physicsWorld = nullptr;

private:
    void drawOverSceneQueue(Renderer* renderer);

    bool _visiting = false;
    std::vector<std::function<void(Renderer*)>> _overScene;
};

} // namespace stage
