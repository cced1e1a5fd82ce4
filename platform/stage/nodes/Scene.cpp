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

} // namespace stage
