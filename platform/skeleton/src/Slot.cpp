/*
 * Records a slot's attachment with its name, clearing the name for null unless the caller passed
 * the stored name itself.
 */
#include "skeleton/Slot.h"

namespace skeleton {

void Slot::setAttachment(Attachment* attachment, const std::string& name) {
    _attachment = attachment;
    if (&name != &_attachmentName) _attachmentName = attachment ? name : std::string();
}

} // namespace skeleton
