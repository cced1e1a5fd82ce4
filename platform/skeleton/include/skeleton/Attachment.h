#pragma once
// The base of everything a slot can show: a named attachment of a known type.

#include <string>

namespace skeleton {

enum class AttachmentType { Region, BoundingBox, Mesh };

class Attachment {
public:
    virtual ~Attachment() = default;
    const std::string& getName() const { return _name; }
    AttachmentType getType() const { return _type; }

protected:
    Attachment(std::string name, AttachmentType type) : _name(std::move(name)), _type(type) {}

private:
    std::string _name;
    AttachmentType _type;
};

} // namespace skeleton
