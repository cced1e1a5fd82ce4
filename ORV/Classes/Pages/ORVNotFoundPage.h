#pragma once
// The page shown on a tablet in place of a page whose scene file is missing.

#include "Pages/ORVTextPage.h"
#include "stage/loader/ClassReader.h"

class ORVNotFoundPage : public ORVTextPage {
public:
    static ORVNotFoundPage* create() { return stage::createRef<ORVNotFoundPage>(); }
};

using ORVNotFoundPageReader = stage::ClassReader<ORVNotFoundPage>;
