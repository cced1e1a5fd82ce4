/*
 * Holds one posable instance of a skeleton's shared data: its bones, slots, draw order and active
 * skin. The constructor builds bones before slots, because a slot is bound to its bone, then
 * applies the setup pose and computes the world transforms. Changes to the local pose reach the
 * world matrices through updateWorldTransform, and getBounds works from those matrices, so it
 * reflects the last such call. Attachments are found by slot index and name.
 */
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cfloat>

#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonData.h"

namespace skeleton {

// The data is retained for the skeleton's lifetime, since the skins and attachments used here
// belong to it. Parent links and slots refer to elements of _bones, so that vector must not grow
// or be reordered afterwards.
Skeleton::Skeleton(SkeletonData* data) : _data(data) {
    _data->retain();
    _bones.reserve(data->bones.size());
    for (const BoneData& bd : data->bones)
        _bones.emplace_back(bd);
    for (size_t i = 0; i < _bones.size(); ++i) {
        int parent = data->bones[i].parent;
        if (parent >= 0) _bones[i].setParent(&_bones[parent]);
    }
    _slots.reserve(data->slots.size());
    for (const SlotData& sd : data->slots)
        _slots.emplace_back(sd, _bones[sd.bone]);
    setToSetupPose();
    updateWorldTransform();
}

Skeleton::~Skeleton() {
    _data->release();
}

// Relies on parents standing before their children in _bones: a child builds on its parent's
// matrix, which would otherwise still be the previous one. Root bones take the skeleton's own
// scale and position instead.
void Skeleton::updateWorldTransform() {
    for (Bone& bone : _bones) {
        if (bone.getParent())
            bone.updateWorldTransform();
        else
            bone.updateWorldTransform(scaleX, 0, 0, scaleY, x, y);
    }
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& bone : _bones)
        bone.setToSetupPose();
}

// Draw order goes back to 0, 1, 2 and so on. Setup attachments are resolved through the active
// skin, so one setup name can give a different picture per skin.
void Skeleton::setSlotsToSetupPose() {
    _drawOrder.resize(_slots.size());
    for (size_t i = 0; i < _slots.size(); ++i) {
        _drawOrder[i] = static_cast<int>(i);
        Slot& slot = _slots[i];
        slot.color = slot.getData().color;
        const std::string& name = slot.getData().attachmentName;
        slot.setAttachment(name.empty() ? nullptr : getAttachment(static_cast<int>(i), name), name);
    }
}

Bone* Skeleton::findBone(const std::string& name) {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : &_bones[i];
}

int Skeleton::findBoneIndex(const std::string& name) const {
    return _data->findBoneIndex(name);
}

Slot* Skeleton::findSlot(const std::string& name) {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : &_slots[i];
}

int Skeleton::findSlotIndex(const std::string& name) const {
    return _data->findSlotIndex(name);
}

// An empty name removes the skin and counts as success; an unknown name returns false and leaves
// the current skin in place.
bool Skeleton::setSkin(const std::string& name) {
    if (name.empty()) {
        setSkin(static_cast<Skin*>(nullptr));
        return true;
    }
    Skin* skin = _data->findSkin(name);
    if (!skin) return false;
    setSkin(skin);
    return true;
}

void Skeleton::setSkin(Skin* skin) {
    Skin* old = _skin;
    _skin = skin;
    for (size_t i = 0; i < _slots.size(); ++i) {
        Slot& slot = _slots[i];
        int index = static_cast<int>(i);
        std::string name = slot.getAttachmentName();
        // Without a previous skin, setup attachments that only the new skin holds show up now.
        if (name.empty() && !old) name = slot.getData().attachmentName;
        if (name.empty()) continue;
        // A slot whose name is in neither the new skin nor the default one keeps the attachment it
        // already has.
        if (Attachment* attachment = getAttachment(index, name)) slot.setAttachment(attachment, name);
    }
}

// The active skin wins and the default skin fills its gaps, so a skin needs to hold only what
// differs. Null when neither has the name.
Attachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const {
    if (_skin)
        if (Attachment* a = _skin->getAttachment(slotIndex, name)) return a;
    return _data->defaultSkin ? _data->defaultSkin->getAttachment(slotIndex, name) : nullptr;
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    int index = findSlotIndex(slotName);
    if (index < 0) return false;
    if (attachmentName.empty()) {
        _slots[index].setAttachment(nullptr, attachmentName);
        return true;
    }
    Attachment* attachment = getAttachment(index, attachmentName);
    // The slot keeps what it shows when the name cannot be resolved; hiding needs the empty name
    // handled above.
    if (!attachment) return false;
    _slots[index].setAttachment(attachment, attachmentName);
    return true;
}

bool Skeleton::getBounds(stage::Rect& out) const {
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    std::vector<float> world;
    for (int index : _drawOrder) {
        const Slot& slot = _slots[index];
        Attachment* attachment = slot.getAttachment();
        if (!attachment) continue;
        // Stays 0 for types that are not drawn, such as bounding boxes, so they do not widen the
        // result.
        int count = 0;
        if (attachment->getType() == AttachmentType::Region) {
            world.resize(8);
            static_cast<RegionAttachment*>(attachment)->computeWorldVertices(slot.getBone(), world.data());
            count = 4;
        } else if (attachment->getType() == AttachmentType::Mesh) {
            auto* mesh = static_cast<MeshAttachment*>(attachment);
            world.resize(mesh->vertexCount * 2);
            mesh->computeWorldVertices(slot, _bones, world.data());
            count = mesh->vertexCount;
        }
        for (int i = 0; i < count; ++i) {
            minX = std::min(minX, world[i * 2]);
            maxX = std::max(maxX, world[i * 2]);
            minY = std::min(minY, world[i * 2 + 1]);
            maxY = std::max(maxY, world[i * 2 + 1]);
        }
    }
    // The start values are still crossed only if no vertex was visited.
    if (minX > maxX) {
        out = stage::Rect();
        return false;
    }
    out = stage::Rect(minX, minY, maxX - minX, maxY - minY);
    return true;
}

} // namespace skeleton
