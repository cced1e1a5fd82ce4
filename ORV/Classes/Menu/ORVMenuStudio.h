#pragma once
// The root of the menu's scene file: a plain node the menu finds its panel and settings under.

#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

class ORVMenuStudio : public stage::Node {
public:
    static ORVMenuStudio* create();
};

using ORVMenuStudioReader = stage::ClassReader<ORVMenuStudio>;
