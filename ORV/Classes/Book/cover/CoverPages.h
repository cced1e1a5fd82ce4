#pragma once
// The page classes of the chapter cover, in their least form until the chapter is written.

#include "Pages/ORVPlaceholderPage.h"

class cover_p1 : public ORVPlaceholderPage<cover_p1> {};
class cover_p2 : public ORVPlaceholderPage<cover_p2> {};

using cover_p1Reader = stage::ClassReader<cover_p1>;
using cover_p2Reader = stage::ClassReader<cover_p2>;
