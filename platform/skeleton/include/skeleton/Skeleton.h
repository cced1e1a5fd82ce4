#pragma once
// A posed instance of skeleton data: bones, slots, draw order and the current skin.

#include <string>
#include <vector>

#include "skeleton/Bone.h"
#include "skeleton/Slot.h"
#include "stage/base/Geometry.h"

namespace skeleton {

class Attachment;
class SkeletonData;
class Skin;

class Skeleton {
public:
    // Retains data for its lifetime.
    explicit Skeleton(SkeletonData* data);
    ~Skeleton();
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    SkeletonData* getData() const { return _data; }
    std::vector<Bone>& getBones() { return _bones; }
    const std::vector<Bone>& getBones() const { return _bones; }
    std::vector<Slot>& getSlots() { return _slots; }
    const std::vector<Slot>& getSlots() const { return _slots; }
    // Slot indices in drawing order, first drawn first.
    std::vector<int>& getDrawOrder() { return _drawOrder; }
    const std::vector<int>& getDrawOrder() const { return _drawOrder; }

    // Placement of the root bones (and flips through negative scales).
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    stage::Color4F color = stage::Color4F::WHITE;

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    Bone* findBone(const std::string& name);
    int findBoneIndex(const std::string& name) const;
    Slot* findSlot(const std::string& name);
    int findSlotIndex(const std::string& name) const;

    // Switches skins; slots keep showing the attachment of the same name from the new skin (or
    // the default skin). With no skin before, setup attachments are resolved anew. An unknown name
    // returns false and changes nothing; "" removes the skin.
    bool setSkin(const std::string& name);
    void setSkin(Skin* skin);
    Skin* getSkin() const { return _skin; }
    // Looks in the current skin, then the default skin.
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // false when the slot is unknown or the skins have no such attachment; "" clears the slot.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // Axis-aligned box of the drawn region and mesh vertices in skeleton space; false when none.
    bool getBounds(stage::Rect& out) const;

private:
    SkeletonData* _data;
    std::vector<Bone> _bones;
    std::vector<Slot> _slots;
    std::vector<int> _drawOrder;
    Skin* _skin = nullptr;
};

} // namespace skeleton
