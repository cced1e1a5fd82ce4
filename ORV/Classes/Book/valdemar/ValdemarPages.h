/*
 * Brings all the valdemar page classes together under one include. Twelve come from their own
 * headers; the other seventeen are defined here as empty classes over ORVPlaceholderPage, each
 * with a reader alias.
 */
#pragma once
// The page classes of the chapter valdemar: those written, and the least form of the others.

#include "Book/valdemar/valdemar_p1.h"
#include "Book/valdemar/valdemar_p19.h"
#include "Book/valdemar/valdemar_p2.h"
#include "Book/valdemar/valdemar_p20.h"
#include "Book/valdemar/valdemar_p3.h"
#include "Book/valdemar/valdemar_p39_iphone.h"
#include "Book/valdemar/valdemar_p4.h"
#include "Book/valdemar/valdemar_p5.h"
#include "Book/valdemar/valdemar_p6.h"
#include "Book/valdemar/valdemar_p7.h"
#include "Book/valdemar/valdemar_p8.h"
#include "Book/valdemar/valdemar_p9.h"
#include "Pages/ORVPlaceholderPage.h"

// Each class passes itself to the template, so each page gets a base class of its own. A page that
// gets its own header must lose its line here: two definitions of valdemar_p10 in one translation
// unit don't compile.
class valdemar_p10 : public ORVPlaceholderPage<valdemar_p10> {};
class valdemar_p11 : public ORVPlaceholderPage<valdemar_p11> {};
class valdemar_p12 : public ORVPlaceholderPage<valdemar_p12> {};
class valdemar_p13 : public ORVPlaceholderPage<valdemar_p13> {};
class valdemar_p14 : public ORVPlaceholderPage<valdemar_p14> {};
class valdemar_p15 : public ORVPlaceholderPage<valdemar_p15> {};
class valdemar_p16 : public ORVPlaceholderPage<valdemar_p16> {};
class valdemar_p17 : public ORVPlaceholderPage<valdemar_p17> {};
class valdemar_p18 : public ORVPlaceholderPage<valdemar_p18> {};
// The numbers jump from 18 to 21 because valdemar_p19 and valdemar_p20 come from the headers
// included above.
class valdemar_p21 : public ORVPlaceholderPage<valdemar_p21> {};
class valdemar_p22 : public ORVPlaceholderPage<valdemar_p22> {};
class valdemar_p23 : public ORVPlaceholderPage<valdemar_p23> {};
class valdemar_p24 : public ORVPlaceholderPage<valdemar_p24> {};
class valdemar_p25 : public ORVPlaceholderPage<valdemar_p25> {};
class valdemar_p26 : public ORVPlaceholderPage<valdemar_p26> {};
class valdemar_p27 : public ORVPlaceholderPage<valdemar_p27> {};
// A separate class beside valdemar_p25, not derived from it: a change to one leaves the other as
// it is, and each has its own reader.
class valdemar_p25_iphone : public ORVPlaceholderPage<valdemar_p25_iphone> {};

using valdemar_p10Reader = stage::ClassReader<valdemar_p10>;
using valdemar_p11Reader = stage::ClassReader<valdemar_p11>;
using valdemar_p12Reader = stage::ClassReader<valdemar_p12>;
using valdemar_p13Reader = stage::ClassReader<valdemar_p13>;
using valdemar_p14Reader = stage::ClassReader<valdemar_p14>;
using valdemar_p15Reader = stage::ClassReader<valdemar_p15>;
using valdemar_p16Reader = stage::ClassReader<valdemar_p16>;
using valdemar_p17Reader = stage::ClassReader<valdemar_p17>;
using valdemar_p18Reader = stage::ClassReader<valdemar_p18>;
using valdemar_p21Reader = stage::ClassReader<valdemar_p21>;
using valdemar_p22Reader = stage::ClassReader<valdemar_p22>;
using valdemar_p23Reader = stage::ClassReader<valdemar_p23>;
using valdemar_p24Reader = stage::ClassReader<valdemar_p24>;
using valdemar_p25Reader = stage::ClassReader<valdemar_p25>;
using valdemar_p26Reader = stage::ClassReader<valdemar_p26>;
using valdemar_p27Reader = stage::ClassReader<valdemar_p27>;
using valdemar_p25_iphoneReader = stage::ClassReader<valdemar_p25_iphone>;
