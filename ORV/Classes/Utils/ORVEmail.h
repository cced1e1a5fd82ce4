#pragma once
// The two e-mails the menu offers: sharing the book (with its store link and the share picture)
// and writing to the maker's support address.

#include <string>

class ORVEmail {
public:
    // The mail composer's answer; false when there is none.
    static bool sendSocialShareEmail();
    static bool sendEmailTo(const std::string& address);
    // `text` with & < > " written as HTML character references.
    static std::string escapeHtml(const std::string& text);
};
