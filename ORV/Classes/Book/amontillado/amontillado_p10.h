#pragma once
// A text page of amontillado: its text alone.

#include "Pages/ORVStoryPage.h"

class amontillado_p10 : public ORVStoryPage<amontillado_p10> {};

using amontillado_p10Reader = stage::ClassReader<amontillado_p10>;
