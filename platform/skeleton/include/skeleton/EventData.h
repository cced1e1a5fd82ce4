#pragma once
// A named event of the skeleton with its default values.

#include <string>

namespace skeleton {

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

} // namespace skeleton
