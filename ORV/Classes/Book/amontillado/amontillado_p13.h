#pragma once
// A text page of amontillado: its text alone.

#include "Pages/ORVStoryPage.h"

class amontillado_p13 : public ORVStoryPage<amontillado_p13> {};

using amontillado_p13Reader = stage::ClassReader<amontillado_p13>;
