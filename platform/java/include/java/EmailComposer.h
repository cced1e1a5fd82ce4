#pragma once
// The desktop mail composer: each e-mail becomes a standard MIME message (an unsent draft) in the
// "outbox" folder of the writable folder, for the desktop's mail program to pick up.

#include <string>

namespace java {

class EmailComposer {
public:
    // The body is HTML. The attachment is a file path ("" for none). Nothing passes through a
    // shell. False, with a log line, for a recipient holding line breaks or an attachment that
    // cannot be read, or when the file cannot be written.
    static bool send(const std::string& to, const std::string& subject, const std::string& body,
                     const std::string& attachmentPath);
    // The writable folder + "outbox/".
    static std::string outboxPath();
};

} // namespace java
