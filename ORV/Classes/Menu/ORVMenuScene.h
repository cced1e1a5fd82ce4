#pragma once
// The menu over every page: one node the page manager moves into each page scene. Until the menu
// is written it is an empty node whose showMenu does nothing visible.

#include <functional>

#include "stage/nodes/Node.h"

class ORVMenuScene : public stage::Node {
public:
    // Created on first use and kept for the whole run.
    static ORVMenuScene* sharedORVMenuScene();
    void showMenu();

    // The one hook into the menu's closing: run at the very end of every closing. The owner key
    // lets a component clear the listener only while it is still its own, so a page that leaves
    // after the next page installed its listener does not clear that one.
    void setOnHideMenuAnimationEndedEventListener(std::function<void()> listener,
                                                  const void* owner = nullptr);
    // Without an owner the listener is cleared whoever installed it.
    void removeOnHideMenuAnimationEndedEventListener(const void* owner = nullptr);

protected:
    // Runs the hide-ended listener (the closing's last step).
    void runHideMenuAnimationEndedListener();

    std::function<void()> hideMenuAnimationEndedListener;
    const void* hideMenuAnimationEndedOwner = nullptr;
};
