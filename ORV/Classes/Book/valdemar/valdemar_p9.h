#pragma once
// Valdemar p9 (and the phone's text-only pages of the chapter): its text alone.

#include "Pages/ORVStoryPage.h"

class valdemar_p9 : public ORVStoryPage<valdemar_p9> {};

using valdemar_p9Reader = stage::ClassReader<valdemar_p9>;
