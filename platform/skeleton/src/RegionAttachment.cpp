/*
 * Turns a rectangular picture attachment into four textured corners. setRegion picks the texture
 * coordinates and then has updateOffsets place the corners in the bone's space;
 * computeWorldVertices carries those stored offsets through a bone's matrix. Both arrays run
 * bottom-left, top-left, top-right, bottom-right. updateOffsets has to run again after a change to
 * size, scale, rotation or position, or the old corners are drawn.
 */
#include "skeleton/RegionAttachment.h"

#include <cmath>

#include "skeleton/Atlas.h"
#include "skeleton/Bone.h"

namespace skeleton {

void RegionAttachment::setRegion(const AtlasRegion* r) {
    region = r;
    if (!r) {
        const float plain[8] = {0, 1, 0, 0, 1, 0, 1, 1};
        for (int i = 0; i < 8; ++i)
            uvs[i] = plain[i];
    } else if (r->rotate) {
        // Stored turned clockwise: the picture's bottom-left sits at the footprint's top-left.
        const float rotated[8] = {r->u, r->v, r->u2, r->v, r->u2, r->v2, r->u, r->v2};
        for (int i = 0; i < 8; ++i)
            uvs[i] = rotated[i];
    } else {
        const float upright[8] = {r->u, r->v2, r->u, r->v, r->u2, r->v, r->u2, r->v2};
        for (int i = 0; i < 8; ++i)
            uvs[i] = upright[i];
    }
    updateOffsets();
}

void RegionAttachment::updateOffsets() {
    float x1 = -width * 0.5f * scaleX, y1 = -height * 0.5f * scaleY;
    float x2 = -x1, y2 = -y1;
    // With width 100, originalWidth 50, scaleX 1, offsetX 5 and a packed width of 40, sx is 2, so
    // x1 moves from -50 to -40 and x2 becomes 40. An original size of zero keeps the full
    // rectangle, as it could not be divided by.
    if (region && region->originalWidth > 0 && region->originalHeight > 0) {
        // The packed picture covers only its trimmed part of the attachment's rectangle.
        float sx = width / region->originalWidth * scaleX;
        float sy = height / region->originalHeight * scaleY;
        x1 += region->offsetX * sx;
        y1 += region->offsetY * sy;
        x2 = x1 + region->width * sx;
        y2 = y1 + region->height * sy;
    }
    float radians = rotation * static_cast<float>(M_PI) / 180.0f;
    float cs = std::cos(radians), sn = std::sin(radians);
    const float local[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
    for (int i = 0; i < 8; i += 2) {
        offsets[i] = local[i] * cs - local[i + 1] * sn + x;
        offsets[i + 1] = local[i] * sn + local[i + 1] * cs + y;
    }
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 8; i += 2) {
        float ox = offsets[i], oy = offsets[i + 1];
        out[i] = ox * bone.a + oy * bone.b + bone.worldX;
        out[i + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

} // namespace skeleton
