/*
 * Gathers the chapter's page classes behind one include, so that code needing them doesn't have to
 * list each page header. Most come from their own headers, and the rest are defined here on the
 * placeholder base with their reader aliases.
 */
#pragma once
// The page classes of the chapter amontillado; those not written yet are in their least form.

#include "Book/amontillado/amontillado_p1.h"
#include "Book/amontillado/amontillado_p10.h"
#include "Book/amontillado/amontillado_p11.h"
#include "Book/amontillado/amontillado_p12.h"
#include "Book/amontillado/amontillado_p13.h"
#include "Book/amontillado/amontillado_p14.h"
#include "Book/amontillado/amontillado_p16.h"
#include "Book/amontillado/amontillado_p17.h"
#include "Book/amontillado/amontillado_p19.h"
#include "Book/amontillado/amontillado_p2.h"
#include "Book/amontillado/amontillado_p20.h"
#include "Book/amontillado/amontillado_p21.h"
#include "Book/amontillado/amontillado_p22.h"
#include "Book/amontillado/amontillado_p23.h"
#include "Book/amontillado/amontillado_p24.h"
#include "Book/amontillado/amontillado_p3.h"
#include "Book/amontillado/amontillado_p4.h"
#include "Book/amontillado/amontillado_p4iphone.h"
#include "Book/amontillado/amontillado_p5.h"
#include "Book/amontillado/amontillado_p6.h"
#include "Book/amontillado/amontillado_p7.h"
#include "Book/amontillado/amontillado_p8.h"
#include "Book/amontillado/amontillado_p9.h"
#include "Pages/ORVPlaceholderPage.h"

// Once a header that defines a class of this name is included above, this definition and its
// reader alias must go, as a second definition of the class does not compile.
class amontillado_p15 : public ORVPlaceholderPage<amontillado_p15> {};
class amontillado_p18 : public ORVPlaceholderPage<amontillado_p18> {};

using amontillado_p15Reader = stage::ClassReader<amontillado_p15>;
using amontillado_p18Reader = stage::ClassReader<amontillado_p18>;
