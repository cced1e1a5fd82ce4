/*
 * Turns one e-mail into a MIME message and writes it to a new .eml file in the outbox folder; no
 * network is involved. send checks the recipient and reads the attachment first, builds the whole
 * message in memory and writes it last, so those early refusals leave no file. The helpers before
 * it each produce one piece of text, such as an encoded body, a header value or a date. Bodies and
 * unusual subjects go through base64, which keeps their raw line breaks and non-ASCII bytes out of
 * the message structure.
 */
#include "java/EmailComposer.h"

#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

namespace java {

namespace {

const char* const CRLF = "\r\n";

// Each three bytes become four characters, so "Man" gives "TWFu". One or two bytes left over are
// padded: "M" gives "TQ==" and "Ma" gives "TWE=".
std::string base64(const std::string& bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Base64 in lines of 76 characters, as MIME bodies carry it.
std::string base64Lines(const std::string& bytes) {
    const std::string encoded = base64(bytes);
    // The line break before the next boundary belongs to the boundary, so an empty body is one.
    if (encoded.empty()) return CRLF;
    std::string out;
    // 76 characters hold 57 input bytes, so 100 bytes encode to 136 characters in lines of 76 and
    // 60. The last line ends in CRLF too, which puts the boundary after it on a line of its own.
    for (std::size_t i = 0; i < encoded.size(); i += 76)
        out += encoded.substr(i, 76) + CRLF;
    return out;
}

bool isPlainAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

bool hasControlCharacters(const std::string& text) {
    // The unsigned type matters: as signed values, UTF-8 bytes would be negative and count as
    // control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// A header value that cannot break out of its line: plain ASCII stays as it is, anything else
// becomes encoded words, each a whole number of UTF-8 characters.
std::string headerText(const std::string& raw) {
    std::string text;
    for (char c : raw)
        text += (c == '\r' || c == '\n') ? ' ' : c;
    // Text holding "=?" is encoded even when plain, since a mail program could take it for an
    // encoded word.
    if (isPlainAscii(text) && text.size() <= 60 && text.find("=?") == std::string::npos) return text;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // 36 bytes make 48 base64 characters, 60 with the 12 around them, which stays below the 75
        // that RFC 2047 allows one encoded word.
        std::size_t n = std::min<std::size_t>(36, text.size() - i);
        // A cut is wrong when the byte after it is a UTF-8 continuation byte (10xxxxxx), so it
        // moves back to the character's start: a three-byte character at 35 shortens n from 36 to
        // 35. Stopping at 1 keeps the outer loop moving on malformed text.
        while (n > 1 && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            --n;
        // CRLF and a space fold the header; decoders drop that space between adjacent encoded
        // words.
        if (!out.empty()) out += std::string(CRLF) + " ";
        out += "=?UTF-8?B?" + base64(text.substr(i, n)) + "?=";
        i += n;
    }
    return out;
}

std::string contentTypeFor(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "png") return "image/png";
    if (ext == "gif") return "image/gif";
    if (ext == "pdf") return "application/pdf";
    if (ext == "txt") return "text/plain";
    return "application/octet-stream";
}

// filename="..." for plain names, else the RFC 2231 form with the UTF-8 bytes escaped.
std::string fileNameParameter(const std::string& key, const std::string& name) {
    // A quote or backslash would need escaping inside the quotes, so such names take the percent
    // form as well; key "name" with "é.png" gives name*=UTF-8''%C3%A9.png.
    if (isPlainAscii(name) && name.find_first_of("\"\\") == std::string::npos)
        return key + "=\"" + name + "\"";
    static const char hex[] = "0123456789ABCDEF";
    std::string out = key + "*=UTF-8''";
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The names come from tables because strftime would follow the process locale. The fixed +0000
// holds because gmtime_r yields UTC; time 0 gives "Thu, 01 Jan 1970 00:00:00 +0000".
std::string rfc5322Date(std::time_t now) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    gmtime_r(&now, &t);
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%s, %02d %s %04d %02d:%02d:%02d +0000", days[t.tm_wday], t.tm_mday,
                  months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

// UTC to the second, such as 19700101-000000 for time 0; two calls within one second match, so
// send adds a counter.
std::string stamp(std::time_t now) {
    std::tm t{};
    gmtime_r(&now, &t);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y%m%d-%H%M%S", &t);
    return buffer;
}

std::string randomHex(int digits) {
    static std::mt19937_64 generator(std::random_device{}());
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < digits; ++i)
        out += hex[generator() & 15];
    return out;
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

std::string EmailComposer::outboxPath() {
    return stage::FileUtils::getInstance()->getWritablePath() + "outbox/";
}

bool EmailComposer::send(const std::string& to, const std::string& subject, const std::string& body,
                         const std::string& attachmentPath) {
    // The recipient goes into its header unencoded, so a line break in it would start a header of
    // its own.
    if (hasControlCharacters(to)) {
        stage::log("EmailComposer: refused a recipient holding control characters");
        return false;
    }
    std::string attachment;
    std::string attachmentName;
    if (!attachmentPath.empty()) {
        const std::string full = stage::FileUtils::getInstance()->fullPathForFilename(attachmentPath);
        if (full.empty() || !readFile(full, attachment)) {
            stage::log("EmailComposer: cannot read the attachment \"%s\"", attachmentPath.c_str());
            return false;
        }
        const std::size_t slash = attachmentPath.rfind('/');
        attachmentName = slash == std::string::npos ? attachmentPath : attachmentPath.substr(slash + 1);
    }

    static std::atomic<unsigned> sequence{0};
    const unsigned number = ++sequence;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // The underscore is not in the base64 alphabet, so an encoded part cannot contain the
    // boundary.
    const std::string boundary = "=_orv_" + randomHex(24);

    std::string m;
    m += "Date: " + rfc5322Date(now) + CRLF;
    if (!to.empty()) m += "To: " + to + CRLF;
    m += "Subject: " + headerText(subject) + CRLF;
    m += "Message-ID: <" + stamp(now) + "." + std::to_string(getpid()) + "." + std::to_string(number) + "." +
         randomHex(8) + "@orv-book.localhost>" + CRLF;
    m += "MIME-Version: 1.0" + std::string(CRLF);
    // Opened as a draft by mail programs: the reader picks the sender and sends it.
    m += "X-Unsent: 1" + std::string(CRLF);
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + CRLF;
    m += CRLF;
    m += "This is a multi-part message in MIME format." + std::string(CRLF);
    m += "--" + boundary + CRLF;
    m += "Content-Type: text/html; charset=UTF-8" + std::string(CRLF);
    m += "Content-Transfer-Encoding: base64" + std::string(CRLF);
    m += CRLF;
    m += base64Lines(body);
    // Tests the path, not the bytes: an empty file still gets its part.
    if (!attachmentPath.empty()) {
        m += "--" + boundary + CRLF;
        m += "Content-Type: " + contentTypeFor(attachmentName) + "; " +
             fileNameParameter("name", attachmentName) + CRLF;
        m += "Content-Transfer-Encoding: base64" + std::string(CRLF);
        m += "Content-Disposition: attachment; " + fileNameParameter("filename", attachmentName) + CRLF;
        m += CRLF;
        m += base64Lines(attachment);
    }
    m += "--" + boundary + "--" + CRLF;

    stage::FileUtils* files = stage::FileUtils::getInstance();
    const std::string folder = outboxPath();
    if (!files->createDirectory(folder)) {
        stage::log("EmailComposer: cannot create %s", folder.c_str());
        return false;
    }
    std::string path;
    // The empty path forces the first pass. The counter restarts with each process, so a name can
    // already exist; with number 3 the tries end in -3.eml, -3-1.eml, -3-2.eml.
    for (int attempt = 0; path.empty() || files->isFileExist(path); ++attempt)
        path = folder + stamp(now) + "-" + std::to_string(number) +
               (attempt ? "-" + std::to_string(attempt) : "") + ".eml";
    if (!files->writeStringToFile(m, path)) {
        stage::log("EmailComposer: cannot write %s", path.c_str());
        return false;
    }
    stage::log("EmailComposer: message written to %s", path.c_str());
    return true;
}

} // namespace java
