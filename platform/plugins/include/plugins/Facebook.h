#pragma once
// The social kit on the desktop: there is no account to connect, so initialising is logged.

namespace plugins {

class Facebook {
public:
    static void init();
    static bool isInitialized();
    static void reset();
};

} // namespace plugins
