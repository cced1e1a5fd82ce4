#pragma once
// The readers of the engine's own node classes, registered with the loader from the start.

#include "stage/loader/SceneLoader.h"

#include <functional>

namespace stage::scenefile {

void forEachBuiltinReader(const std::function<void(const char* readerName, ReaderFactory factory)>& add);

} // namespace stage::scenefile
