/*
 * Lists the composer's folder, reads each file whole and cuts it up by searching for MIME markers.
 * The headers end at the first blank line; the HTML part runs from the blank line after its
 * content type to the next boundary and is decoded from Base64. A folder that does not exist gives
 * an empty list.
 */
#pragma once
// The e-mail drafts the desktop composer leaves in the writable folder, read back for tests.

#include "java/EmailComposer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvtest {

inline std::string decodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        const std::size_t index = alphabet.find(c);
        // Line breaks and the "=" padding are not in the alphabet and are skipped.
        if (index == std::string::npos) continue;
        value = (value << 6) | static_cast<unsigned>(index);
        bits += 6;
        // "TWE=" gives M after 12 bits, a after 10 more, and drops the last 2.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

struct Mail {
    std::string headers;
    std::string html;
    bool hasAttachment = false;
    std::string raw; // the whole message
};

// The messages in the outbox, oldest first.
inline std::vector<Mail> outbox() {
    std::vector<std::filesystem::path> files;
    const std::string folder = java::EmailComposer::outboxPath();
    if (std::filesystem::exists(folder))
        for (const auto& e : std::filesystem::directory_iterator(folder))
            files.push_back(e.path());
    // A directory iterator has no set order; sorting makes it follow the file names.
    std::sort(files.begin(), files.end());
    std::vector<Mail> mails;
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string m = text.str();
        Mail mail;
        mail.headers = m.substr(0, m.find("\r\n\r\n"));
        const std::size_t html = m.find("Content-Type: text/html");
        const std::size_t start = m.find("\r\n\r\n", html) + 4;
        const std::size_t end = m.find("\r\n--", start);
        mail.html = decodeBase64(m.substr(start, end - start));
        mail.hasAttachment = m.find("Content-Disposition: attachment") != std::string::npos;
        mail.raw = m;
        mails.push_back(mail);
    }
    return mails;
}

} // namespace orvtest
