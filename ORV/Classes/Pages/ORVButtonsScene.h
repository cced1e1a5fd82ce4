#pragma once
// The root class of the page controls' scene file.

#include "stage/loader/ClassReader.h"
#include "stage/nodes/Node.h"

class ORVButtonsScene : public stage::Node {
public:
    static ORVButtonsScene* create() { return stage::createRef<ORVButtonsScene>(); }
};

using ORVButtonsSceneReader = stage::ClassReader<ORVButtonsScene>;
