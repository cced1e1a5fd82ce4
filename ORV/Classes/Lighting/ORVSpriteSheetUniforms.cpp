/*
 * Converts a sprite frame's place in a texture sheet into four uniforms. The frame is unpacked by
 * fromFrame, the arithmetic is in compute, and sendTo writes the result to a program state.
 * Position and size are fractions of the sheet, while the trim offset stays in the units of the
 * frame.
 */
#include "Lighting/ORVSpriteSheetUniforms.h"

#include "stage/render/ProgramState.h"
#include "stage/render/SpriteFrame.h"
#include "stage/render/Texture2D.h"

ORVSpriteSheetUniforms ORVSpriteSheetUniforms::compute(const stage::Rect& rect,
                                                       const stage::Size& originalSize,
                                                       const stage::Size& sheetSize,
                                                       const stage::Vec2& frameOffset, bool rotated) {
    ORVSpriteSheetUniforms u;
    // An empty sheet would mean dividing by zero, so the defaults are returned.
    if (sheetSize.width <= 0 || sheetSize.height <= 0) return u;
    // A rectangle at (256, 128) in a 1024 by 512 sheet gives (0.25, 0.25).
    u.posInSheet = stage::Vec2(rect.origin.x / sheetSize.width, rect.origin.y / sheetSize.height);
    u.sizeRelToSheet =
        stage::Vec2(originalSize.width / sheetSize.width, originalSize.height / sheetSize.height);
    u.rotated = rotated;
    // The trimmed rectangle's bottom-left corner in the untrimmed frame.
    const stage::Vec2 s(frameOffset.x + (originalSize.width - rect.size.width) / 2,
                        frameOffset.y + (originalSize.height - rect.size.height) / 2);
    // In the sheet's axes: a turned frame runs the sprite's y along u; an upright one counts v
    // from the frame's top.
    u.offset =
        rotated ? stage::Vec2(s.y, s.x) : stage::Vec2(s.x, (originalSize.height - rect.size.height) - s.y);
    // For a 100 by 80 picture trimmed to 60 by 40 with offset (5, -10), s is (25, 10). Upright the
    // result is (25, 30), as 40 rows were trimmed and 10 of them lie below; turned it is (10, 25).
    return u;
}

ORVSpriteSheetUniforms ORVSpriteSheetUniforms::fromFrame(const stage::SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return {};
    return compute(frame->getRect(), frame->getOriginalSize(), frame->getTexture()->getContentSize(),
                   frame->getOffset(), frame->isRotated());
}

void ORVSpriteSheetUniforms::sendTo(stage::ProgramState* state) const {
    state->setUniformVec2("u_spritePosInSheet", posInSheet);
    state->setUniformVec2("u_spriteSizeRelToSheet", sizeRelToSheet);
    state->setUniformInt("u_spriteRotated", rotated ? 1 : 0);
    state->setUniformVec2("u_spriteOffset", offset);
}
