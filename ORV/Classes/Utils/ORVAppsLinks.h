#pragma once
// Store links of apps by key, from "ORVAppsLinks.plist"; this book's own link is marked with the
// reader's position.

#include <string>

class ORVAppsLinks {
public:
    // "" when the file has no link for the key.
    static std::string getLink(std::string key);
};
