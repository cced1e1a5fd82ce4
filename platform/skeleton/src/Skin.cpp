/*
 * Keeps each slot's attachments in a container keyed by name and owns them through unique_ptr, so
 * the raw pointers it returns die when an entry is replaced or the skin is destroyed.
 */
#include "skeleton/Skin.h"

namespace skeleton {

void Skin::addAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment) {
    if (slotIndex < 0) return;
    // Adding to slot 5 of an empty skin creates six entries, the first five empty.
    if (static_cast<size_t>(slotIndex) >= _slots.size()) _slots.resize(slotIndex + 1);
    _slots[slotIndex][name] = std::move(attachment);
}

Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= _slots.size()) return nullptr;
    auto it = _slots[slotIndex].find(name);
    return it == _slots[slotIndex].end() ? nullptr : it->second.get();
}

std::vector<Attachment*> Skin::getAttachments(int slotIndex) const {
    std::vector<Attachment*> out;
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= _slots.size()) return out;
    for (auto& entry : _slots[slotIndex])
        out.push_back(entry.second.get());
    return out;
}

} // namespace skeleton
