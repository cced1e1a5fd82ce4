#pragma once
// The page classes of the chapter valdemar, in their least form until the chapter is written.

#include "Pages/ORVPlaceholderPage.h"

class valdemar_p1 : public ORVPlaceholderPage<valdemar_p1> {};
class valdemar_p2 : public ORVPlaceholderPage<valdemar_p2> {};
class valdemar_p3 : public ORVPlaceholderPage<valdemar_p3> {};
class valdemar_p4 : public ORVPlaceholderPage<valdemar_p4> {};
class valdemar_p5 : public ORVPlaceholderPage<valdemar_p5> {};
class valdemar_p6 : public ORVPlaceholderPage<valdemar_p6> {};
class valdemar_p7 : public ORVPlaceholderPage<valdemar_p7> {};
class valdemar_p8 : public ORVPlaceholderPage<valdemar_p8> {};
class valdemar_p9 : public ORVPlaceholderPage<valdemar_p9> {};
class valdemar_p10 : public ORVPlaceholderPage<valdemar_p10> {};
class valdemar_p11 : public ORVPlaceholderPage<valdemar_p11> {};
class valdemar_p12 : public ORVPlaceholderPage<valdemar_p12> {};
class valdemar_p13 : public ORVPlaceholderPage<valdemar_p13> {};
class valdemar_p14 : public ORVPlaceholderPage<valdemar_p14> {};
class valdemar_p15 : public ORVPlaceholderPage<valdemar_p15> {};
class valdemar_p16 : public ORVPlaceholderPage<valdemar_p16> {};
class valdemar_p17 : public ORVPlaceholderPage<valdemar_p17> {};
class valdemar_p18 : public ORVPlaceholderPage<valdemar_p18> {};
class valdemar_p19 : public ORVPlaceholderPage<valdemar_p19> {};
class valdemar_p20 : public ORVPlaceholderPage<valdemar_p20> {};
class valdemar_p21 : public ORVPlaceholderPage<valdemar_p21> {};
class valdemar_p22 : public ORVPlaceholderPage<valdemar_p22> {};
class valdemar_p23 : public ORVPlaceholderPage<valdemar_p23> {};
class valdemar_p24 : public ORVPlaceholderPage<valdemar_p24> {};
class valdemar_p25 : public ORVPlaceholderPage<valdemar_p25> {};
class valdemar_p26 : public ORVPlaceholderPage<valdemar_p26> {};
class valdemar_p27 : public ORVPlaceholderPage<valdemar_p27> {};
class valdemar_p25_iphone : public ORVPlaceholderPage<valdemar_p25_iphone> {};
class valdemar_p39_iphone : public ORVPlaceholderPage<valdemar_p39_iphone> {};

using valdemar_p1Reader = stage::ClassReader<valdemar_p1>;
using valdemar_p2Reader = stage::ClassReader<valdemar_p2>;
using valdemar_p3Reader = stage::ClassReader<valdemar_p3>;
using valdemar_p4Reader = stage::ClassReader<valdemar_p4>;
using valdemar_p5Reader = stage::ClassReader<valdemar_p5>;
using valdemar_p6Reader = stage::ClassReader<valdemar_p6>;
using valdemar_p7Reader = stage::ClassReader<valdemar_p7>;
using valdemar_p8Reader = stage::ClassReader<valdemar_p8>;
using valdemar_p9Reader = stage::ClassReader<valdemar_p9>;
using valdemar_p10Reader = stage::ClassReader<valdemar_p10>;
using valdemar_p11Reader = stage::ClassReader<valdemar_p11>;
using valdemar_p12Reader = stage::ClassReader<valdemar_p12>;
using valdemar_p13Reader = stage::ClassReader<valdemar_p13>;
using valdemar_p14Reader = stage::ClassReader<valdemar_p14>;
using valdemar_p15Reader = stage::ClassReader<valdemar_p15>;
using valdemar_p16Reader = stage::ClassReader<valdemar_p16>;
using valdemar_p17Reader = stage::ClassReader<valdemar_p17>;
using valdemar_p18Reader = stage::ClassReader<valdemar_p18>;
using valdemar_p19Reader = stage::ClassReader<valdemar_p19>;
using valdemar_p20Reader = stage::ClassReader<valdemar_p20>;
using valdemar_p21Reader = stage::ClassReader<valdemar_p21>;
using valdemar_p22Reader = stage::ClassReader<valdemar_p22>;
using valdemar_p23Reader = stage::ClassReader<valdemar_p23>;
using valdemar_p24Reader = stage::ClassReader<valdemar_p24>;
using valdemar_p25Reader = stage::ClassReader<valdemar_p25>;
using valdemar_p26Reader = stage::ClassReader<valdemar_p26>;
using valdemar_p27Reader = stage::ClassReader<valdemar_p27>;
using valdemar_p25_iphoneReader = stage::ClassReader<valdemar_p25_iphone>;
using valdemar_p39_iphoneReader = stage::ClassReader<valdemar_p39_iphone>;
