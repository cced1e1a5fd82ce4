#pragma once
// A textured quad placed relative to its slot's bone.

#include "skeleton/Attachment.h"
#include "stage/base/Color.h"

namespace skeleton {

struct AtlasRegion;
class Bone;

class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Region) {}

    std::string path; // the atlas region's name
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float width = 0.0f;
    float height = 0.0f;
    stage::Color4F color = stage::Color4F::WHITE;
    const AtlasRegion* region = nullptr;

    // Corners in bone space and their texture coordinates, in the order bottom-left, top-left,
    // top-right, bottom-right (x, y pairs). Filled by updateOffsets / setRegion.
    float offsets[8] = {};
    float uvs[8] = {};

    // Recomputes the corners from the placement (and the region's trim, when there is one).
    void updateOffsets();
    void setRegion(const AtlasRegion* r);
    // The four corners in skeleton space.
    void computeWorldVertices(const Bone& bone, float* out) const;
};

} // namespace skeleton
