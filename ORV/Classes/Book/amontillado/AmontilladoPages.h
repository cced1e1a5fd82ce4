#pragma once
// The page classes of the chapter amontillado; those not written yet are in their least form.

#include "Book/amontillado/amontillado_p1.h"
#include "Book/amontillado/amontillado_p10.h"
#include "Book/amontillado/amontillado_p11.h"
#include "Book/amontillado/amontillado_p12.h"
#include "Book/amontillado/amontillado_p13.h"
#include "Book/amontillado/amontillado_p14.h"
#include "Book/amontillado/amontillado_p2.h"
#include "Book/amontillado/amontillado_p3.h"
#include "Book/amontillado/amontillado_p4.h"
#include "Book/amontillado/amontillado_p4iphone.h"
#include "Book/amontillado/amontillado_p5.h"
#include "Book/amontillado/amontillado_p6.h"
#include "Book/amontillado/amontillado_p7.h"
#include "Book/amontillado/amontillado_p8.h"
#include "Book/amontillado/amontillado_p9.h"
#include "Pages/ORVPlaceholderPage.h"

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
