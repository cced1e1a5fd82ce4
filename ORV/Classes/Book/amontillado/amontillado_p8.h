#pragma once
// A text page of amontillado: its text alone.

#include "Pages/ORVStoryPage.h"

class amontillado_p8 : public ORVStoryPage<amontillado_p8> {};

using amontillado_p8Reader = stage::ClassReader<amontillado_p8>;
