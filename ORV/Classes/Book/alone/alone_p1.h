#pragma once
// The first page of alone: its text alone.

#include "Pages/ORVStoryPage.h"

class alone_p1 : public ORVStoryPage<alone_p1> {};

using alone_p1Reader = stage::ClassReader<alone_p1>;
