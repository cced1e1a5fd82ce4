#pragma once
// The sketchbook page kind with its scratch-off layer. Least form for now.

#include "Pages/ORVPlaceholderPage.h"

class ORVSketchbook : public ORVPlaceholderPage<ORVSketchbook> {};

using ORVSketchbookReader = stage::ClassReader<ORVSketchbook>;
