#pragma once
// A text page of valdemar.

#include "Pages/ORVStoryPage.h"

class valdemar_p17 : public ORVStoryPage<valdemar_p17> {};

using valdemar_p17Reader = stage::ClassReader<valdemar_p17>;
