/*
 * Sets up a root node the size of the window and keeps drawing callbacks, queued during a visit,
 * to run afterwards.
 */
#include "stage/nodes/Scene.h"

#include "stage/core/Director.h"

namespace stage {

Scene* Scene::create() {
    return createRef<Scene>();
}

bool Scene::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Scene::drawOverScene(std::function<void(Renderer*)> draw) {
    if (!_visiting || !draw) return false;
    _overScene.push_back(std::move(draw));
    return true;
}

void Scene::drawOverSceneQueue(Renderer* renderer) {
    // Cleared first, so a callback that calls drawOverScene() is refused.
    _visiting = false;
    if (_overScene.empty()) return;
    std::vector<std::function<void(Renderer*)>> queued;
    queued.swap(_overScene);
    for (auto& draw : queued)
        draw(renderer);
}

} // namespace stage
