#pragma once
// The page classes of the chapter amontillado, in their least form until the chapter is written.

#include "Pages/ORVPlaceholderPage.h"

class amontillado_p1 : public ORVPlaceholderPage<amontillado_p1> {};
class amontillado_p2 : public ORVPlaceholderPage<amontillado_p2> {};
class amontillado_p3 : public ORVPlaceholderPage<amontillado_p3> {};
class amontillado_p4 : public ORVPlaceholderPage<amontillado_p4> {};
class amontillado_p5 : public ORVPlaceholderPage<amontillado_p5> {};
class amontillado_p6 : public ORVPlaceholderPage<amontillado_p6> {};
class amontillado_p7 : public ORVPlaceholderPage<amontillado_p7> {};
class amontillado_p8 : public ORVPlaceholderPage<amontillado_p8> {};
class amontillado_p9 : public ORVPlaceholderPage<amontillado_p9> {};
class amontillado_p10 : public ORVPlaceholderPage<amontillado_p10> {};
class amontillado_p11 : public ORVPlaceholderPage<amontillado_p11> {};
class amontillado_p12 : public ORVPlaceholderPage<amontillado_p12> {};
class amontillado_p13 : public ORVPlaceholderPage<amontillado_p13> {};
class amontillado_p14 : public ORVPlaceholderPage<amontillado_p14> {};
class amontillado_p15 : public ORVPlaceholderPage<amontillado_p15> {};
class amontillado_p16 : public ORVPlaceholderPage<amontillado_p16> {};
class amontillado_p17 : public ORVPlaceholderPage<amontillado_p17> {};
class amontillado_p18 : public ORVPlaceholderPage<amontillado_p18> {};
class amontillado_p19 : public ORVPlaceholderPage<amontillado_p19> {};
class amontillado_p20 : public ORVPlaceholderPage<amontillado_p20> {};
class amontillado_p21 : public ORVPlaceholderPage<amontillado_p21> {};
class amontillado_p22 : public ORVPlaceholderPage<amontillado_p22> {};
class amontillado_p23 : public ORVPlaceholderPage<amontillado_p23> {};
class amontillado_p24 : public ORVPlaceholderPage<amontillado_p24> {};
class amontillado_p4iphone : public ORVPlaceholderPage<amontillado_p4iphone> {};

using amontillado_p1Reader = stage::ClassReader<amontillado_p1>;
using amontillado_p2Reader = stage::ClassReader<amontillado_p2>;
using amontillado_p3Reader = stage::ClassReader<amontillado_p3>;
using amontillado_p4Reader = stage::ClassReader<amontillado_p4>;
using amontillado_p5Reader = stage::ClassReader<amontillado_p5>;
using amontillado_p6Reader = stage::ClassReader<amontillado_p6>;
using amontillado_p7Reader = stage::ClassReader<amontillado_p7>;
using amontillado_p8Reader = stage::ClassReader<amontillado_p8>;
using amontillado_p9Reader = stage::ClassReader<amontillado_p9>;
using amontillado_p10Reader = stage::ClassReader<amontillado_p10>;
using amontillado_p11Reader = stage::ClassReader<amontillado_p11>;
using amontillado_p12Reader = stage::ClassReader<amontillado_p12>;
using amontillado_p13Reader = stage::ClassReader<amontillado_p13>;
using amontillado_p14Reader = stage::ClassReader<amontillado_p14>;
using amontillado_p15Reader = stage::ClassReader<amontillado_p15>;
using amontillado_p16Reader = stage::ClassReader<amontillado_p16>;
using amontillado_p17Reader = stage::ClassReader<amontillado_p17>;
using amontillado_p18Reader = stage::ClassReader<amontillado_p18>;
using amontillado_p19Reader = stage::ClassReader<amontillado_p19>;
using amontillado_p20Reader = stage::ClassReader<amontillado_p20>;
using amontillado_p21Reader = stage::ClassReader<amontillado_p21>;
using amontillado_p22Reader = stage::ClassReader<amontillado_p22>;
using amontillado_p23Reader = stage::ClassReader<amontillado_p23>;
using amontillado_p24Reader = stage::ClassReader<amontillado_p24>;
using amontillado_p4iphoneReader = stage::ClassReader<amontillado_p4iphone>;
