#pragma once
// A text page of amontillado: its text alone.

#include "Pages/ORVStoryPage.h"

class amontillado_p6 : public ORVStoryPage<amontillado_p6> {};

using amontillado_p6Reader = stage::ClassReader<amontillado_p6>;
