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

void ORVMenuScene::setOnHideMenuAnimationEndedEventListener(std::function<void()> listener,
                                                            const void* owner) {
    hideMenuAnimationEndedListener = std::move(listener);
    hideMenuAnimationEndedOwner = owner;
}

void ORVMenuScene::removeOnHideMenuAnimationEndedEventListener(const void* owner) {
    if (owner && owner != hideMenuAnimationEndedOwner) return;
    hideMenuAnimationEndedListener = nullptr;
    hideMenuAnimationEndedOwner = nullptr;
}

void ORVMenuScene::runHideMenuAnimationEndedListener() {
    // A copy: the listener may replace or clear itself while it runs.
    auto listener = hideMenuAnimationEndedListener;
    if (listener) listener();
}
