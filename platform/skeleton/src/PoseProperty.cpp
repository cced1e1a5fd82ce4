/*
 * Gives a skeleton's animated values numbers and reads, samples, mixes and writes them. A value
 * read from the skeleton or its setup pose and one sampled from a timeline have the same form, so
 * they can be mixed and the result written back. Functions that take or return a number share one
 * layout: four per bone, then two per slot, then one for the draw order. Names and draw orders
 * travel as pointers into their owners' data, so a PropertyValue must not outlive its source.
 */
#include "PoseProperty.h"

#include <cmath>

#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/Timeline.h"

namespace skeleton::detail {

int propertyCount(const Skeleton& skeleton) {
    return static_cast<int>(skeleton.getBones().size() * 4 + skeleton.getSlots().size() * 2 + 1);
}

// With 3 bones and 2 slots, the scale of bone 1 is 1 * 4 + 2 = 6, the attachment of slot 1 is 12 +
// 2 + 1 = 15, and the draw order is 16, the last of 17 numbers.
int propertyOf(const Timeline& timeline, const Skeleton& skeleton) {
    int bones = static_cast<int>(skeleton.getBones().size());
    int slots = static_cast<int>(skeleton.getSlots().size());
    switch (timeline.type) {
    case TimelineType::Rotate:
        return timeline.target * 4;
    case TimelineType::Translate:
        return timeline.target * 4 + 1;
    case TimelineType::Scale:
        return timeline.target * 4 + 2;
    case TimelineType::Shear:
        return timeline.target * 4 + 3;
    case TimelineType::Color:
        return bones * 4 + timeline.target * 2;
    case TimelineType::Attachment:
        return bones * 4 + timeline.target * 2 + 1;
    case TimelineType::DrawOrder:
        return bones * 4 + slots * 2;
    case TimelineType::Event:
        break;
    }
    // Event timelines have no property. The -1 must not be passed on to the functions below, which
    // would take it for a bone.
    return -1;
}

PropertyKind kindOf(int property, const Skeleton& skeleton) {
    int boneProps = static_cast<int>(skeleton.getBones().size() * 4);
    // The cast relies on PropertyKind starting with Rotate, Translate, Scale and Shear, in the
    // order propertyOf numbers them.
    if (property < boneProps) return static_cast<PropertyKind>(property % 4);
    int rest = property - boneProps;
    if (rest >= static_cast<int>(skeleton.getSlots().size() * 2)) return PropertyKind::DrawOrder;
    return rest % 2 == 0 ? PropertyKind::Color : PropertyKind::Attachment;
}

// Fills only the fields that belong to the property and leaves the rest of out as it was. With
// setup true the value comes from the setup data instead of the current pose.
void readProperty(const Skeleton& skeleton, int property, bool setup, PropertyValue& out) {
    int boneProps = static_cast<int>(skeleton.getBones().size() * 4);
    if (property < boneProps) {
        const Bone& bone = skeleton.getBones()[property / 4];
        const BoneData& d = bone.getData();
        switch (property % 4) {
        case 0:
            out.v[0] = setup ? d.rotation : bone.rotation;
            break;
        case 1:
            out.v[0] = setup ? d.x : bone.x;
            out.v[1] = setup ? d.y : bone.y;
            break;
        case 2:
            out.v[0] = setup ? d.scaleX : bone.scaleX;
            out.v[1] = setup ? d.scaleY : bone.scaleY;
            break;
        default:
            out.v[0] = setup ? d.shearX : bone.shearX;
            out.v[1] = setup ? d.shearY : bone.shearY;
            break;
        }
        return;
    }
    int rest = property - boneProps;
    if (rest >= static_cast<int>(skeleton.getSlots().size() * 2)) {
        // A null order stands for the setup order, which writeProperty rebuilds as 0, 1, 2 and so
        // on.
        out.order = setup ? nullptr : &skeleton.getDrawOrder();
        return;
    }
    const Slot& slot = skeleton.getSlots()[rest / 2];
    if (rest % 2 == 0) {
        const stage::Color4F& c = setup ? slot.getData().color : slot.color;
        out.v[0] = c.r, out.v[1] = c.g, out.v[2] = c.b, out.v[3] = c.a;
    } else {
        const std::string& name = setup ? slot.getData().attachmentName : slot.getAttachmentName();
        // Null means no attachment, so an empty name and a timeline key without a name look the
        // same to writeProperty.
        out.name = name.empty() ? nullptr : &name;
    }
}

bool sampleProperty(const Timeline& timeline, const Skeleton& skeleton, float time, PropertyValue& out) {
    switch (timeline.type) {
    case TimelineType::Rotate:
    case TimelineType::Translate:
    case TimelineType::Scale:
    case TimelineType::Shear: {
        float v[2];
        if (!timeline.sample(time, v)) return false;
        // Bone keys are relative to the setup pose: setup rotation 30 with key 15 gives 45, and
        // setup scale 2 with key 0.5 gives 1.
        const BoneData& d = skeleton.getBones()[timeline.target].getData();
        if (timeline.type == TimelineType::Rotate) {
            out.v[0] = d.rotation + v[0];
        } else if (timeline.type == TimelineType::Translate) {
            out.v[0] = d.x + v[0];
            out.v[1] = d.y + v[1];
        } else if (timeline.type == TimelineType::Scale) {
            out.v[0] = d.scaleX * v[0];
            out.v[1] = d.scaleY * v[1];
        } else {
            out.v[0] = d.shearX + v[0];
            out.v[1] = d.shearY + v[1];
        }
        return true;
    }
    case TimelineType::Color:
        // Colors are used as keyed; unlike bone values they are not combined with the setup pose.
        return timeline.sample(time, out.v);
    case TimelineType::Attachment: {
        int i = timeline.frameAt(time);
        // A negative index means no frame applies at this time; false tells the caller that out
        // holds no sampled value.
        if (i < 0) return false;
        out.name = timeline.hasName[i] ? &timeline.names[i] : nullptr;
        return true;
    }
    case TimelineType::DrawOrder: {
        int i = timeline.frameAt(time);
        if (i < 0) return false;
        out.order = timeline.drawOrders[i].empty() ? nullptr : &timeline.drawOrders[i];
        return true;
    }
    case TimelineType::Event:
        break;
    }
    return false;
}

void writeProperty(Skeleton& skeleton, int property, const PropertyValue& value) {
    int boneProps = static_cast<int>(skeleton.getBones().size() * 4);
    if (property < boneProps) {
        Bone& bone = skeleton.getBones()[property / 4];
        switch (property % 4) {
        case 0:
            bone.rotation = value.v[0];
            break;
        case 1:
            bone.x = value.v[0];
            bone.y = value.v[1];
            break;
        case 2:
            bone.scaleX = value.v[0];
            bone.scaleY = value.v[1];
            break;
        default:
            bone.shearX = value.v[0];
            bone.shearY = value.v[1];
            break;
        }
        return;
    }
    int rest = property - boneProps;
    std::vector<int>& drawOrder = skeleton.getDrawOrder();
    if (rest >= static_cast<int>(skeleton.getSlots().size() * 2)) {
        // A value read from this skeleton points at this very list, so there is nothing to copy.
        if (value.order == &drawOrder) return;
        if (value.order) {
            drawOrder = *value.order;
        } else {
            for (size_t i = 0; i < drawOrder.size(); ++i)
                drawOrder[i] = static_cast<int>(i);
        }
        return;
    }
    int slotIndex = rest / 2;
    Slot& slot = skeleton.getSlots()[slotIndex];
    if (rest % 2 == 0) {
        slot.color = stage::Color4F(value.v[0], value.v[1], value.v[2], value.v[3]);
        return;
    }
    if (!value.name) {
        // Clears the slot only when there is an attachment or a name to clear, which spares a
        // needless setAttachment call.
        if (slot.getAttachment() || !slot.getAttachmentName().empty())
            slot.setAttachment(nullptr, std::string());
        return;
    }
    // The same pointer means the value was read from this slot and is unchanged. An equal name is
    // skipped only while an attachment is set; with none set, the lookup below runs again.
    if (value.name == &slot.getAttachmentName() ||
        (*value.name == slot.getAttachmentName() && slot.getAttachment()))
        return;
    slot.setAttachment(skeleton.getAttachment(slotIndex, *value.name), *value.name);
}

void mixProperty(PropertyKind kind, PropertyValue& current, const PropertyValue& target, float alpha,
                 bool switchAtFull) {
    switch (kind) {
    case PropertyKind::Rotate: {
        float delta = target.v[0] - current.v[0];
        // Wraps the difference into -180 up to but not including 180, so the bone turns the short
        // way. From 350 to 10 the raw delta is -340, which becomes 20, and alpha 0.5 gives 360;
        // the result itself is not wrapped.
        delta -= 360.0f * std::floor((delta + 180.0f) / 360.0f);
        current.v[0] += delta * alpha;
        return;
    }
    case PropertyKind::Translate:
    case PropertyKind::Scale:
    case PropertyKind::Shear:
        current.v[0] += (target.v[0] - current.v[0]) * alpha;
        current.v[1] += (target.v[1] - current.v[1]) * alpha;
        return;
    case PropertyKind::Color:
        for (int k = 0; k < 4; ++k)
            current.v[k] += (target.v[k] - current.v[k]) * alpha;
        return;
    case PropertyKind::Attachment:
    case PropertyKind::DrawOrder:
        // Names and draw orders cannot be blended, so they switch in one step: at alpha 1 when
        // switchAtFull is set, otherwise as soon as alpha is above 0. Below that point current
        // keeps its own pointers.
        if (switchAtFull ? alpha >= 1.0f : alpha > 0.0f) {
            current.name = target.name;
            current.order = target.order;
        }
        return;
    }
}

} // namespace skeleton::detail
