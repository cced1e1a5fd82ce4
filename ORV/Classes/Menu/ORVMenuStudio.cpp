/*
 * Creates the node through createRef, with no set-up added here.
 */
#include "Menu/ORVMenuStudio.h"

ORVMenuStudio* ORVMenuStudio::create() {
    return stage::createRef<ORVMenuStudio>();
}
