#pragma once
// Sends an e-mail through the platform's mail composer on the Java side.

#include <string>

class ORVNativeEmail {
public:
    // The composer's answer; false when the Java side has no composer. `attachment` is a file path
    // or "".
    static bool sendEmail(const std::string& to, const std::string& subject, const std::string& body,
                          const std::string& attachment);
};
