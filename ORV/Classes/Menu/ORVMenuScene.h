#pragma once
// The menu the book shows: the one overlay the page manager moves into every page scene and opens
// from the menu button; its language label acts on touch.

#include "Menu/ORVMenu.h"

class ORVMenuScene : public ORVMenu {
public:
    // Created on first use, with a reference of its own, and kept for the whole run.
    static ORVMenuScene* sharedORVMenuScene();
    // Drops the overlay (tests that start the book afresh; the book never does).
    static void destroyInstance();

    ORVMenuScene();
    ~ORVMenuScene() override;
};
