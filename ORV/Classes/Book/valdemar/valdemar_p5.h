#pragma once
// Valdemar p5: its text alone.

#include "Pages/ORVStoryPage.h"

class valdemar_p5 : public ORVStoryPage<valdemar_p5> {};

using valdemar_p5Reader = stage::ClassReader<valdemar_p5>;
