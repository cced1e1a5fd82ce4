#pragma once
// A textured triangle mesh whose vertices follow one bone or are weighted over several.

#include <cstdint>

#include "skeleton/VertexAttachment.h"
#include "stage/base/Color.h"

namespace skeleton {

struct AtlasRegion;

class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Mesh) {}

    std::string path;
    std::vector<float> regionUVs; // 0..1 over the untrimmed picture, v down
    std::vector<float> uvs;       // page texture coordinates, filled by setRegion
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    float width = 0.0f;
    float height = 0.0f;
    stage::Color4F color = stage::Color4F::WHITE;
    const AtlasRegion* region = nullptr;

    void setRegion(const AtlasRegion* r);
};

} // namespace skeleton
