#pragma once
// The drag page kind: a picture dragged through the physics world. Least form for now: the
// text page contract without touch operations of its own.

#include "Pages/ORVTextPage.h"
#include "stage/loader/ClassReader.h"

class ORVDragPage : public ORVTextPage {
public:
    static ORVDragPage* create() { return stage::createRef<ORVDragPage>(); }
};

using ORVDragPageReader = stage::ClassReader<ORVDragPage>;
