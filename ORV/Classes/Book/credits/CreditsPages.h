#pragma once
// The page classes of the chapter credits, in their least form until the chapter is written.

#include "Pages/ORVPlaceholderPage.h"

class credits_p1 : public ORVPlaceholderPage<credits_p1> {};
class credits_p2 : public ORVPlaceholderPage<credits_p2> {};

using credits_p1Reader = stage::ClassReader<credits_p1>;
using credits_p2Reader = stage::ClassReader<credits_p2>;
