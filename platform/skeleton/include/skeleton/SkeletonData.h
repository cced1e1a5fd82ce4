#pragma once
// Everything parsed from one skeleton file; shared by every skeleton made from it.

#include <memory>
#include <string>
#include <vector>

#include "skeleton/Animation.h"
#include "skeleton/BoneData.h"
#include "skeleton/EventData.h"
#include "skeleton/Skin.h"
#include "skeleton/SlotData.h"
#include "stage/base/Ref.h"

namespace skeleton {

class Atlas;

class SkeletonData : public stage::Ref {
public:
    SkeletonData() = default;
    ~SkeletonData() override;

    std::string name; // the file it came from
    std::string version;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<std::unique_ptr<Animation>> animations;

    const BoneData* findBone(const std::string& boneName) const;
    int findBoneIndex(const std::string& boneName) const;
    const SlotData* findSlot(const std::string& slotName) const;
    int findSlotIndex(const std::string& slotName) const;
    Skin* findSkin(const std::string& skinName) const;
    const EventData* findEvent(const std::string& eventName) const;
    const Animation* findAnimation(const std::string& animationName) const;

    // The atlas whose regions the attachments point into; kept alive with the data.
    void setAtlas(Atlas* atlas);
    Atlas* getAtlas() const { return _atlas.get(); }

private:
    stage::RefPtr<Atlas> _atlas;
};

} // namespace skeleton
