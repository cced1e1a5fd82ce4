// The physics members of Scene: a physics scene owns its world.

#include "stage/nodes/Scene.h"
#include "stage/physics/PhysicsWorld.h"

#include <new>

namespace stage {

Scene::~Scene() {
    // Null for a scene made without physics, which delete accepts.
    delete _physicsWorld;
}

Scene* Scene::createWithPhysics() {
    return createRefWith<Scene>([&](Scene& s) { return s.initWithPhysics(); });
}

void Scene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    _visiting = true;
    Node::visit(renderer, parentTransform, parentFlags);
    if (_physicsWorld && _visible) _physicsWorld->drawDebug(renderer, getModelViewTransform(), parentFlags);
    drawOverSceneQueue(renderer);
}

bool Scene::initWithPhysics() {
    if (!init()) return false;
    // A world already in place is kept, so a second call cannot leak it. The nothrow form gives
    // null when memory runs out, and the return below reports that as failure.
    if (!_physicsWorld) _physicsWorld = new (std::nothrow) PhysicsWorld(this);
    return _physicsWorld != nullptr;
}

} // namespace stage
