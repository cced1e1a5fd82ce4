#pragma once
// The page classes of the chapter alone, in their least form until the chapter is written.

#include "Pages/ORVPlaceholderPage.h"

class alone_p1 : public ORVPlaceholderPage<alone_p1> {};
class alone_p2 : public ORVPlaceholderPage<alone_p2> {};
class alone_p3 : public ORVPlaceholderPage<alone_p3> {};
class alone_p4 : public ORVPlaceholderPage<alone_p4> {};
class alone_p5 : public ORVPlaceholderPage<alone_p5> {};
class alone_p5iPhone : public ORVPlaceholderPage<alone_p5iPhone> {};

using alone_p1Reader = stage::ClassReader<alone_p1>;
using alone_p2Reader = stage::ClassReader<alone_p2>;
using alone_p3Reader = stage::ClassReader<alone_p3>;
using alone_p4Reader = stage::ClassReader<alone_p4>;
using alone_p5Reader = stage::ClassReader<alone_p5>;
using alone_p5iPhoneReader = stage::ClassReader<alone_p5iPhone>;
