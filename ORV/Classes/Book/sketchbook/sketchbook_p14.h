#pragma once
// A text page of the sketchbook.

#include "Pages/ORVStoryPage.h"

class sketchbook_p14 : public ORVStoryPage<sketchbook_p14> {};

using sketchbook_p14Reader = stage::ClassReader<sketchbook_p14>;
