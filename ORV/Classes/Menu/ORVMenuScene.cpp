/*
 * Keeps the menu in one file-level pointer: the first request builds it and later ones return the
 * same object, until teardown empties the pointer.
 */
#include "Menu/ORVMenuScene.h"

namespace {
ORVMenuScene* sharedMenu = nullptr;
}

ORVMenuScene* ORVMenuScene::sharedORVMenuScene() {
    if (!sharedMenu) {
        // Not autoreleased: the overlay's own reference keeps it alive between scenes.
        sharedMenu = new ORVMenuScene();
        sharedMenu->init();
    }
    return sharedMenu;
}

void ORVMenuScene::destroyInstance() {
    if (!sharedMenu) return;
    ORVMenuScene* menu = sharedMenu;
    // Cleared before the teardown, so a request from then on builds a new menu.
    sharedMenu = nullptr;
    menu->removeFromParentAndCleanup(true);
    menu->release();
}

ORVMenuScene::ORVMenuScene() {
    setCanTouchLanguageLabel(true);
}

ORVMenuScene::~ORVMenuScene() = default;
