#include "Menu/ORVMenuScene.h"

namespace {
ORVMenuScene* sharedMenu = nullptr;
}

ORVMenuScene* ORVMenuScene::sharedORVMenuScene() {
    if (!sharedMenu) {
        sharedMenu = stage::createRef<ORVMenuScene>();
        // Moved from scene to scene: the singleton's own reference keeps it alive in between.
        if (sharedMenu) sharedMenu->retain();
    }
    return sharedMenu;
}

void ORVMenuScene::showMenu() {}
