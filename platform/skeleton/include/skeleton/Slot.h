#pragma once
// A slot of a posed skeleton: its colour and the attachment it shows now.

#include <string>

#include "skeleton/SlotData.h"

namespace skeleton {

class Attachment;
class Bone;

class Slot {
public:
    Slot(const SlotData& data, Bone& bone) : _data(&data), _bone(&bone) {}

    const SlotData& getData() const { return *_data; }
    const std::string& getName() const { return _data->name; }
    Bone& getBone() const { return *_bone; }

    stage::Color4F color = stage::Color4F::WHITE;

    Attachment* getAttachment() const { return _attachment; }
    // The skin key the attachment was found under ("" when none).
    const std::string& getAttachmentName() const { return _attachmentName; }
    void setAttachment(Attachment* attachment, const std::string& name);

private:
    const SlotData* _data;
    Bone* _bone;
    Attachment* _attachment = nullptr;
    std::string _attachmentName;
};

} // namespace skeleton
