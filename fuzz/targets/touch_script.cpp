// The touch script of orv-book: parsed as the program reads it, then played through to the end.
#include "FuzzSupport.h"
#include "TouchScript.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TouchScript script;
    std::string error;
    if (!script.parse(orvfuzz::text(data, size), error)) return 0;
    // Touches come out once each, in time order, whatever the file held.
    double last = -1;
    for (double now = 0; !script.finished() && now < 1e9; now = now * 2 + 1)
        for (const ScriptedTouch& touch : script.due(now)) {
            if (!(touch.at >= last) || !std::isfinite(touch.at)) std::abort();
            last = touch.at;
        }
    return 0;
}
