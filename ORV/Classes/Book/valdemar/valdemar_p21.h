#pragma once
// A text page of valdemar.

#include "Pages/ORVStoryPage.h"

class valdemar_p21 : public ORVStoryPage<valdemar_p21> {};

using valdemar_p21Reader = stage::ClassReader<valdemar_p21>;
