/*
 * Turns an attachment's local vertices into world x, y pairs in out, which must hold vertexCount *
 * 2 floats. Unweighted vertices follow the slot's bone; weighted ones blend several skeleton
 * bones.
 */
#include "skeleton/VertexAttachment.h"

#include "skeleton/Bone.h"
#include "skeleton/Slot.h"

namespace skeleton {

void VertexAttachment::computeWorldVertices(const Slot& slot, const std::vector<Bone>& skeletonBones,
                                            float* out) const {
    if (!isWeighted()) {
        const Bone& bone = slot.getBone();
        for (int i = 0; i < vertexCount * 2; i += 2) {
            float vx = vertices[i], vy = vertices[i + 1];
            out[i] = vx * bone.a + vy * bone.b + bone.worldX;
            out[i + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    size_t b = 0, v = 0;
    for (int i = 0; i < vertexCount; ++i) {
        // Each vertex has a bone count in bones, followed by that many bone indices; vertices
        // holds x, y and weight for each influence, so the two cursors advance separately.
        int count = bones[b++];
        float wx = 0.0f, wy = 0.0f;
        for (int j = 0; j < count; ++j, v += 3) {
            const Bone& bone = skeletonBones[bones[b++]];
            float vx = vertices[v], vy = vertices[v + 1], weight = vertices[v + 2];
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        out[i * 2] = wx;
        out[i * 2 + 1] = wy;
    }
}

} // namespace skeleton
