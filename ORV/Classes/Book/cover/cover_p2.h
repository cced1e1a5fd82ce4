#pragma once
// The second page of the cover: its text alone.

#include "Pages/ORVStoryPage.h"

class cover_p2 : public ORVStoryPage<cover_p2> {};

using cover_p2Reader = stage::ClassReader<cover_p2>;
