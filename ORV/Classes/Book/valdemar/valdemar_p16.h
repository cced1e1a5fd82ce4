#pragma once
// A text page of valdemar.

#include "Pages/ORVStoryPage.h"

class valdemar_p16 : public ORVStoryPage<valdemar_p16> {};

using valdemar_p16Reader = stage::ClassReader<valdemar_p16>;
