#pragma once
// The page classes of the chapter sketchbook, in their least form until the chapter is written.

#include "Pages/ORVPlaceholderPage.h"

class sketchbook_p1 : public ORVPlaceholderPage<sketchbook_p1> {};
class sketchbook_p14 : public ORVPlaceholderPage<sketchbook_p14> {};

using sketchbook_p1Reader = stage::ClassReader<sketchbook_p1>;
using sketchbook_p14Reader = stage::ClassReader<sketchbook_p14>;
