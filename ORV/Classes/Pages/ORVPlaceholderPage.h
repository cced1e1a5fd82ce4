#pragma once
// The least form of a page class whose own behaviour is not written yet: the story page base
// with nothing added (a touch listener that claims touches and does nothing with them).

#include "Pages/ORVStoryPage.h"
#include "stage/loader/ClassReader.h"

template <class T> using ORVPlaceholderPage = ORVStoryPage<T>;
