#pragma once
// The first page of dorado: its text alone.

#include "Pages/ORVStoryPage.h"

class dorado_p1 : public ORVStoryPage<dorado_p1> {};

using dorado_p1Reader = stage::ClassReader<dorado_p1>;
