#pragma once
// A named set of attachments, keyed by slot and attachment name.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "skeleton/Attachment.h"

namespace skeleton {

class Skin {
public:
    explicit Skin(std::string name) : _name(std::move(name)) {}

    const std::string& getName() const { return _name; }
    // Takes ownership; replaces an attachment of the same slot and name.
    void addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment);
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // Every attachment of a slot (unordered), for bounds and tests.
    std::vector<Attachment*> getAttachments(int slotIndex) const;

private:
    std::string _name;
    std::vector<std::unordered_map<std::string, std::unique_ptr<Attachment>>> _slots;
};

} // namespace skeleton
