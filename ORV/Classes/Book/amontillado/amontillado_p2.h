#pragma once
// A text page of amontillado: its text alone.

#include "Pages/ORVStoryPage.h"

class amontillado_p2 : public ORVStoryPage<amontillado_p2> {};

using amontillado_p2Reader = stage::ClassReader<amontillado_p2>;
