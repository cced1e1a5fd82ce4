/*
 * Maps a mesh's texture coordinates from its whole picture into the place its region has on the
 * atlas page.
 */
#include "skeleton/MeshAttachment.h"

#include "skeleton/Atlas.h"

namespace skeleton {

void MeshAttachment::setRegion(const AtlasRegion* r) {
    region = r;
    // Starting from a copy gives uvs the right size and leaves the unmapped coordinates in place
    // when there is no region.
    uvs = regionUVs;
    if (!r) return;
    float w = static_cast<float>(r->width), h = static_cast<float>(r->height);
    float ow = r->originalWidth > 0 ? static_cast<float>(r->originalWidth) : w;
    float oh = r->originalHeight > 0 ? static_cast<float>(r->originalHeight) : h;
    float du = r->u2 - r->u, dv = r->v2 - r->v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        // From the untrimmed picture (v down) to the packed one.
        float nu = w > 0 ? (regionUVs[i] * ow - r->offsetX) / w : 0.0f;
        // offsetY counts from the bottom: original height 100, height 60 and offsetY 10 leave 30
        // trimmed at the top.
        float nv = h > 0 ? (regionUVs[i + 1] * oh - (oh - r->offsetY - h)) / h : 0.0f;
        if (r->rotate) {
            uvs[i] = r->u + (1.0f - nv) * du;
            uvs[i + 1] = r->v + nu * dv;
        } else {
            uvs[i] = r->u + nu * du;
            uvs[i + 1] = r->v + nv * dv;
        }
    }
}

} // namespace skeleton
