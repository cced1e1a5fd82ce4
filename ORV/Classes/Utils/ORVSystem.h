#pragma once
// The host's answers the book asks for at start: the system language.

#include <string>

class ORVSystem {
public:
    // Two lower-case letters ("es", "en").
    static std::string languageCode();
};
