#pragma once
// A polygon used for hit tests; it is never drawn.

#include "skeleton/VertexAttachment.h"

namespace skeleton {

class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name)
        : VertexAttachment(std::move(name), AttachmentType::BoundingBox) {}
};

} // namespace skeleton
