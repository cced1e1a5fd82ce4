#pragma once
// The page classes of the chapter dorado, in their least form until the chapter is written.

#include "Pages/ORVPlaceholderPage.h"

class dorado_p1 : public ORVPlaceholderPage<dorado_p1> {};
class dorado_p2 : public ORVPlaceholderPage<dorado_p2> {};
class dorado_p3 : public ORVPlaceholderPage<dorado_p3> {};
class dorado_p4 : public ORVPlaceholderPage<dorado_p4> {};
class dorado_p5 : public ORVPlaceholderPage<dorado_p5> {};

using dorado_p1Reader = stage::ClassReader<dorado_p1>;
using dorado_p2Reader = stage::ClassReader<dorado_p2>;
using dorado_p3Reader = stage::ClassReader<dorado_p3>;
using dorado_p4Reader = stage::ClassReader<dorado_p4>;
using dorado_p5Reader = stage::ClassReader<dorado_p5>;
