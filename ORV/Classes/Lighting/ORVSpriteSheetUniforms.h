#pragma once
// Where a drawn picture sits in its sheet, as the light shaders read it ("u_spritePosInSheet",
// "u_spriteSizeRelToSheet", "u_spriteRotated", "u_spriteOffset"), so they can place each pixel in
// the untrimmed frame.

#include "stage/base/Geometry.h"
#include "stage/base/Vec.h"

namespace stage {
class ProgramState;
class SpriteFrame;
} // namespace stage

struct ORVSpriteSheetUniforms {
    stage::Vec2 posInSheet;
    stage::Vec2 sizeRelToSheet{1.0f, 1.0f};
    stage::Vec2 offset;
    bool rotated = false;

    // From the rectangle in the sheet, the untrimmed size, the sheet's size, the trim offset (of
    // the trimmed centre from the untrimmed one) and whether the frame is stored turned.
    static ORVSpriteSheetUniforms compute(const stage::Rect& rect, const stage::Size& originalSize,
                                          const stage::Size& sheetSize, const stage::Vec2& frameOffset,
                                          bool rotated);
    // The values of a sprite frame; the defaults (the whole sheet) for null.
    static ORVSpriteSheetUniforms fromFrame(const stage::SpriteFrame* frame);

    void sendTo(stage::ProgramState* state) const;
};
