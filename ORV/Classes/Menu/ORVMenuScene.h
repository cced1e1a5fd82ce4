#pragma once
// The menu over every page: one node the page manager moves into each page scene. Until the menu
// is written it is an empty node whose showMenu does nothing visible.

#include "stage/nodes/Node.h"

class ORVMenuScene : public stage::Node {
public:
    // Created on first use and kept for the whole run.
    static ORVMenuScene* sharedORVMenuScene();
    void showMenu();
};
