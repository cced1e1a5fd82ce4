#pragma once
// An attachment made of vertices, bound to its slot's bone or weighted over several bones.

#include <vector>

#include "skeleton/Attachment.h"

namespace skeleton {

class Bone;
class Slot;

class VertexAttachment : public Attachment {
public:
    // Weighted data, per vertex: bone count, then per bone its index; vertices holds x, y, weight
    // per bone entry. Unweighted: bones is empty and vertices holds x, y per vertex (bone space).
    std::vector<int> bones;
    std::vector<float> vertices;
    int vertexCount = 0;

    bool isWeighted() const { return !bones.empty(); }
    // Writes vertexCount (x, y) pairs in skeleton space into out.
    void computeWorldVertices(const Slot& slot, const std::vector<Bone>& skeletonBones, float* out) const;

protected:
    using Attachment::Attachment;
};

} // namespace skeleton
