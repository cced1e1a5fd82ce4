#pragma once
// One event key of an animation: its time and the values it carries.

#include <string>

namespace skeleton {

struct EventData;

struct Event {
    const EventData* data = nullptr;
    float time = 0.0f;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;

    const std::string& getName() const;
};

} // namespace skeleton
