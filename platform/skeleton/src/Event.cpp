/*
 * Gives an event's name from its data, or a shared empty string without data.
 */
#include "skeleton/Event.h"

#include "skeleton/EventData.h"

namespace skeleton {

const std::string& Event::getName() const {
    static const std::string none;
    return data ? data->name : none;
}

} // namespace skeleton
