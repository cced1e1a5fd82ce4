#pragma once
// The setup state of one slot: its bone, colour, attachment and blend mode.

#include <string>

#include "stage/base/Color.h"

namespace skeleton {

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    stage::Color4F color = stage::Color4F::WHITE;
    std::string attachmentName; // empty: no setup attachment
    BlendMode blendMode = BlendMode::Normal;
};

} // namespace skeleton
