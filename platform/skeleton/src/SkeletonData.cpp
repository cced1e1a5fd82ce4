/*
 * Owns the shared description of a skeleton and finds its parts by name. Searches run from the
 * front and return the first match, with -1 or null for none. Pointers to bones, slots and events
 * lead into vectors and go stale when those grow, while skins and animations are held by pointer
 * and stay put.
 */
#include "skeleton/SkeletonData.h"

#include "skeleton/Atlas.h"

namespace skeleton {

// Skins point into the atlas: drop them before the atlas goes.
SkeletonData::~SkeletonData() {
    skins.clear();
    _atlas.reset();
}

void SkeletonData::setAtlas(Atlas* atlas) {
    _atlas = atlas;
}

const BoneData* SkeletonData::findBone(const std::string& boneName) const {
    int i = findBoneIndex(boneName);
    return i < 0 ? nullptr : &bones[i];
}

// A linear search comparing strings; code that needs a bone often should keep the index, which is
// also its position in Skeleton's bones.
int SkeletonData::findBoneIndex(const std::string& boneName) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

const SlotData* SkeletonData::findSlot(const std::string& slotName) const {
    int i = findSlotIndex(slotName);
    return i < 0 ? nullptr : &slots[i];
}

int SkeletonData::findSlotIndex(const std::string& slotName) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == slotName) return static_cast<int>(i);
    return -1;
}

Skin* SkeletonData::findSkin(const std::string& skinName) const {
    for (const auto& skin : skins)
        if (skin->getName() == skinName) return skin.get();
    return nullptr;
}

const EventData* SkeletonData::findEvent(const std::string& eventName) const {
    for (const EventData& e : events)
        if (e.name == eventName) return &e;
    return nullptr;
}

const Animation* SkeletonData::findAnimation(const std::string& animationName) const {
    for (const auto& a : animations)
        if (a->getName() == animationName) return a.get();
    return nullptr;
}

} // namespace skeleton
